// A scene made by orbiform-export from a sphere.vo file.
#version 3.7;
global_settings { assumed_gamma 1.0 }

// Restyle each kind of object here.
#declare Orbiform_Finish = finish { ambient 0.12 diffuse 0.75 specular 0.35 roughness 0.02 }
#declare Orbiform_Sphere_Texture = texture { pigment { color rgb <0.86, 0.32, 0.22> } finish { Orbiform_Finish } }
#declare Orbiform_Cone_Texture = texture { pigment { color rgb <0.25, 0.45, 0.80> } finish { Orbiform_Finish } }
#declare Orbiform_Polygon_Texture = texture { pigment { color rgb <0.92, 0.78, 0.36> } finish { Orbiform_Finish } }

background { color rgb <0.97, 0.97, 0.95> }
camera { location <19.6825102, 19.1947811, -37.6272913> look_at <0.5, 3.5, -2.75> angle 48 right x*4/3 }
light_source { <-30.0120414, 59.4387426, -40.8900518> color rgb 1 }
light_source { <19.6825102, 19.1947811, -37.6272913> color rgb 0.35 shadowless }

sphere { <1, 13, 2>, 1.5 texture { Orbiform_Sphere_Texture } }
sphere { <-6.071, 10.071, 2>, 2 texture { Orbiform_Sphere_Texture } }
sphere { <1, 3, -8>, 1.5 texture { Orbiform_Sphere_Texture } }
sphere { <8.071, -4.071, 2>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <1, -7, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
cone { <1, 3, -8>, 1.5, <-6.071, 10.071, 2>, 2 texture { Orbiform_Cone_Texture } }
cone { <8.071, -4.071, 2>, 1, <1, 3, -8>, 1.5 texture { Orbiform_Cone_Texture } }
cone { <1, -7, 2>, 0.5, <8.071, -4.071, 2>, 1 texture { Orbiform_Cone_Texture } }
