// The POV-Ray 3.7 scene of a "sphere.vo".
#pragma once

#include "export/mesh/export_function.h"

// Writes one object per solid in file order (CTDS coordinates as spheres, plates
// as a mesh of one or two triangles) and a texture declared per kind for
// restyling. With options.camera, a whole scene: a camera and lights that frame
// the shape at any image size. Without, only the textures and one
// Orbiform_Shape, for a scene of one's own to #include. The tool's z axis, the
// polar axis, is POV-Ray's y axis (up); swapping the two keeps the shape
// unmirrored in POV-Ray's left-handed space. The camera follows the objects, so
// a scene reads its input once; declarations read the start of it twice, to know
// whether there are two objects for a union.
export_result write_pov(const vo_source& input, output_buffer& out, const export_options& options);
