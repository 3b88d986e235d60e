// A scene made by orbiform-export from a sphere.vo file.
#version 3.7;
global_settings { assumed_gamma 1.0 }

// Restyle each kind of object here.
#declare Orbiform_Finish = finish { ambient 0.12 diffuse 0.75 specular 0.35 roughness 0.02 }
#declare Orbiform_Sphere_Texture = texture { pigment { color rgb <0.86, 0.32, 0.22> } finish { Orbiform_Finish } }
#declare Orbiform_Cone_Texture = texture { pigment { color rgb <0.25, 0.45, 0.80> } finish { Orbiform_Finish } }
#declare Orbiform_Polygon_Texture = texture { pigment { color rgb <0.92, 0.78, 0.36> } finish { Orbiform_Finish } }

background { color rgb <0.97, 0.97, 0.95> }
camera { location <16.8429012, 15.9623737, -26.8052749> look_at <1, 3, 2> angle 48 right x*4/3 }
light_source { <-24.2, 49.2, -29.5> color rgb 1 }
light_source { <16.8429012, 15.9623737, -26.8052749> color rgb 0.35 shadowless }

sphere { <11, 3, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <-4, 3, 10.66>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <-4, 3, -6.66>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <11, 3, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <-9, 3, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <6, 3, -6.66>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <6, 3, 10.66>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <-9, 3, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <11, 3, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <-4, 3, 10.66>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <-4, 3, -6.66>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <11, 3, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
