// A scene made by orbiform-export from a sphere.vo file.
#version 3.7;
global_settings { assumed_gamma 1.0 }

// Restyle each kind of object here.
#declare Orbiform_Finish = finish { ambient 0.12 diffuse 0.75 specular 0.35 roughness 0.02 }
#declare Orbiform_Sphere_Texture = texture { pigment { color rgb <0.86, 0.32, 0.22> } finish { Orbiform_Finish } }
#declare Orbiform_Cone_Texture = texture { pigment { color rgb <0.25, 0.45, 0.80> } finish { Orbiform_Finish } }
#declare Orbiform_Polygon_Texture = texture { pigment { color rgb <0.92, 0.78, 0.36> } finish { Orbiform_Finish } }

background { color rgb <0.97, 0.97, 0.95> }
camera { location <16.5973251, 13.5796296, -30.1769547> look_at <0, 0, 0> angle 48 right x*4/3 }
light_source { <-26.4, 48.4, -33> color rgb 1 }
light_source { <16.5973251, 13.5796296, -30.1769547> color rgb 0.35 shadowless }

sphere { <10, 0, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, 0, 10>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-10, 0, -0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, 0, -10>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <10, 0, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, 10, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, 10, -0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, 10, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, 10, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, 10, -0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-10, -0, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, -0, -10>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <10, -0, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, -0, 10>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-10, -0, -0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, -10, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, -10, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, -10, -0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, -10, -0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, -10, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <10, 0, 0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-0, 0, 10>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <-10, 0, -0>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <0, 0, -10>, 1 texture { Orbiform_Sphere_Texture } }
sphere { <10, 0, 0>, 1 texture { Orbiform_Sphere_Texture } }
cone { <0, 0, -10>, 1, <-10, 0, -0>, 1 texture { Orbiform_Cone_Texture } }
cone { <10, 0, 0>, 1, <0, 0, -10>, 1 texture { Orbiform_Cone_Texture } }
cone { <0, -0, -10>, 1, <-10, -0, 0>, 1 texture { Orbiform_Cone_Texture } }
cone { <10, -0, 0>, 1, <0, -0, -10>, 1 texture { Orbiform_Cone_Texture } }
cone { <-0, -0, 10>, 1, <10, -0, 0>, 1 texture { Orbiform_Cone_Texture } }
cone { <-10, -0, -0>, 1, <-0, -0, 10>, 1 texture { Orbiform_Cone_Texture } }
cone { <-0, 0, 10>, 1, <10, 0, 0>, 1 texture { Orbiform_Cone_Texture } }
cone { <-10, 0, -0>, 1, <-0, 0, 10>, 1 texture { Orbiform_Cone_Texture } }
cone { <0, 0, -10>, 1, <-10, 0, -0>, 1 texture { Orbiform_Cone_Texture } }
cone { <10, 0, 0>, 1, <0, 0, -10>, 1 texture { Orbiform_Cone_Texture } }
