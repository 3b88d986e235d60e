// The records of a "sphere.vo" as orbiform-export reads them.
#pragma once

// A point read back from the file's decimal text. Not the tool's point3: that one
// holds floats as the generators compute them, while the text's decimals (and the
// exporters' arithmetic on them) want doubles, and the writers need vector
// arithmetic that the generators never do (geometry.h).
struct vec3 {
  double x, y, z;
};

struct sphere_record {
  vec3 centre;
  double radius;
};

struct cone_record {
  vec3 base;
  double base_radius;
  vec3 apex;
  double apex_radius;
};

struct polygon_record {
  vec3 vertex[4];
};
