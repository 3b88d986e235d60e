// A scene made by orbiform-export from a sphere.vo file.
#version 3.7;
global_settings { assumed_gamma 1.0 }

// Restyle each kind of object here.
#declare Orbiform_Finish = finish { ambient 0.12 diffuse 0.75 specular 0.35 roughness 0.02 }
#declare Orbiform_Sphere_Texture = texture { pigment { color rgb <0.86, 0.32, 0.22> } finish { Orbiform_Finish } }
#declare Orbiform_Cone_Texture = texture { pigment { color rgb <0.25, 0.45, 0.80> } finish { Orbiform_Finish } }
#declare Orbiform_Polygon_Texture = texture { pigment { color rgb <0.92, 0.78, 0.36> } finish { Orbiform_Finish } }

background { color rgb <0.97, 0.97, 0.95> }
camera { location <15.0884773, 12.3451178, -27.4335951> look_at <0, 0, 0> angle 48 right x*4/3 }
light_source { <-24, 44, -30> color rgb 1 }
light_source { <15.0884773, 12.3451178, -27.4335951> color rgb 0.35 shadowless }

mesh { triangle { <0, 10, 0>, <10, -0, 0>, <-10, -0, -0> } texture { Orbiform_Polygon_Texture } }
mesh { triangle { <0, 10, 0>, <-10, -0, -0>, <10, -0, 0> } texture { Orbiform_Polygon_Texture } }
mesh { triangle { <10, -0, 0>, <-0, -10, 0>, <-10, -0, -0> } texture { Orbiform_Polygon_Texture } }
mesh { triangle { <-10, -0, -0>, <0, -10, 0>, <10, -0, 0> } texture { Orbiform_Polygon_Texture } }
