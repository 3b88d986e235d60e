// A scene made by orbiform-export from a sphere.vo file.
#version 3.7;
global_settings { assumed_gamma 1.0 }

// Restyle each kind of object here.
#declare Orbiform_Finish = finish { ambient 0.12 diffuse 0.75 specular 0.35 roughness 0.02 }
#declare Orbiform_Sphere_Texture = texture { pigment { color rgb <0.86, 0.32, 0.22> } finish { Orbiform_Finish } }
#declare Orbiform_Cone_Texture = texture { pigment { color rgb <0.25, 0.45, 0.80> } finish { Orbiform_Finish } }
#declare Orbiform_Polygon_Texture = texture { pigment { color rgb <0.92, 0.78, 0.36> } finish { Orbiform_Finish } }

background { color rgb <0.97, 0.97, 0.95> }
camera { location <18.6828897, 16.9124097, -16.0597994> look_at <6, 6.5355, 7> angle 48 right x*4/3 }
light_source { <-14.1736296, 43.5204875, -18.217037> color rgb 1 }
light_source { <18.6828897, 16.9124097, -16.0597994> color rgb 0.35 shadowless }

sphere { <8.071, 10.071, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <1, 3, 12>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <1, 10.071, 9.071>, 0.5 texture { Orbiform_Sphere_Texture } }
sphere { <11, 3, 2>, 0.5 texture { Orbiform_Sphere_Texture } }
cone { <8.071, 10.071, 2>, 0.25, <11, 3, 2>, 0.25 texture { Orbiform_Cone_Texture } }
cone { <11, 3, 2>, 0.25, <1, 3, 12>, 0.25 texture { Orbiform_Cone_Texture } }
cone { <1, 3, 12>, 0.25, <1, 10.071, 9.071>, 0.25 texture { Orbiform_Cone_Texture } }
cone { <1, 10.071, 9.071>, 0.25, <8.071, 10.071, 2>, 0.25 texture { Orbiform_Cone_Texture } }
