// POV-Ray scene text.
#include "export/pov_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "export/geometry.h"

namespace {

struct box {
  vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  vec3 high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  void add(vec3 p, double r) {
    low = {std::min(low.x, p.x - r), std::min(low.y, p.y - r), std::min(low.z, p.z - r)};
    high = {std::max(high.x, p.x + r), std::max(high.y, p.y + r), std::max(high.z, p.z + r)};
  }
  bool empty() const { return low.x > high.x; }
};

// A point in POV-Ray's axes, with the precision of the file's three decimals and more.
std::string pov(vec3 p) {
  char text[160];
  std::snprintf(text, sizeof text, "<%.9g, %.9g, %.9g>", p.x, p.z, p.y);
  return text;
}

std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// Calls visit(point, radius) for the extent of every solid that will be written.
template <typename Visit>
void for_each_extent(const vo_file& file, Visit visit) {
  for_each_solid(
      file, [&](const sphere_record& s) { visit(s.centre, s.radius); },
      [&](const cone_record& c) {
        visit(c.base, c.base_radius);
        visit(c.apex, c.apex_radius);
      },
      [&](const std::vector<vec3>& corners) {
        for (const vec3& v : corners) visit(v, 0.0);
      });
}

}  // namespace

pov_counts write_pov(const vo_file& file, std::ostream& out) {
  pov_counts counts{0, 0, 0, 0};
  box bounds;
  for_each_extent(file, [&](vec3 p, double r) { bounds.add(p, r); });
  if (bounds.empty()) bounds.add({0, 0, 0}, 1);
  const vec3 centre = (bounds.low + bounds.high) * 0.5;
  double reach = 1e-3;  // the radius of a sphere about centre that holds the shape
  for_each_extent(file, [&](vec3 p, double r) { reach = std::max(reach, length(p - centre) + r); });
  // Seen from in front, a little above and to the right; far enough that the
  // sphere of radius reach fits the 37-degree vertical view of a 4:3 picture.
  const vec3 view = vec3{0.55, -1.0, 0.45} * (1.0 / length(vec3{0.55, -1.0, 0.45}));
  const vec3 camera = centre + view * (reach / std::sin(18.0 * M_PI / 180.0) * 1.04);
  const vec3 light = centre + vec3{-1.2, -1.5, 2.2} * reach * 2.0;

  out << "// A scene made by orbiform-export from a sphere.vo file.\n"
         "#version 3.7;\n"
         "global_settings { assumed_gamma 1.0 }\n\n"
         "// Restyle each kind of object here.\n"
         "#declare Orbiform_Finish = finish { ambient 0.12 diffuse 0.75 specular 0.35 roughness 0.02 }\n"
         "#declare Orbiform_Sphere_Texture = texture { pigment { color rgb <0.86, 0.32, 0.22> } finish { "
         "Orbiform_Finish } }\n"
         "#declare Orbiform_Cone_Texture = texture { pigment { color rgb <0.25, 0.45, 0.80> } finish { "
         "Orbiform_Finish } }\n"
         "#declare Orbiform_Polygon_Texture = texture { pigment { color rgb <0.92, 0.78, 0.36> } finish { "
         "Orbiform_Finish } }\n\n"
      << "background { color rgb <0.97, 0.97, 0.95> }\n"
      << "camera { location " << pov(camera) << " look_at " << pov(centre) << " angle 48 right x*4/3 }\n"
      << "light_source { " << pov(light) << " color rgb 1 }\n"
      << "light_source { " << pov(camera) << " color rgb 0.35 shadowless }\n\n";

  counts.skipped = for_each_solid(
      file,
      [&](const sphere_record& s) {
        out << "sphere { " << pov(s.centre) << ", " << number(s.radius)
            << " texture { Orbiform_Sphere_Texture } }\n";
        ++counts.spheres;
      },
      [&](const cone_record& c) {
        out << "cone { " << pov(c.base) << ", " << number(c.base_radius) << ", " << pov(c.apex) << ", "
            << number(c.apex_radius) << " texture { Orbiform_Cone_Texture } }\n";
        ++counts.cones;
      },
      [&](const std::vector<vec3>& corners) {
        // A mesh of triangles rather than a polygon object: the file's three
        // decimals leave a plate's corners a little off one plane, which a polygon
        // does not forgive.
        out << "mesh {";
        for (size_t i = 1; i + 1 < corners.size(); ++i) {
          out << " triangle { " << pov(corners[0]) << ", " << pov(corners[i]) << ", " << pov(corners[i + 1])
              << " }";
        }
        out << " texture { Orbiform_Polygon_Texture } }\n";
        ++counts.polygons;
      });
  return counts;
}
