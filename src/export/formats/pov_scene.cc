// POV-Ray scene text.
#include "export/formats/pov_scene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/mesh/geometry.h"
#include "export/mesh/mesh_writer.h"

namespace {

// A point in POV-Ray's axes.
vec3 pov_axes(vec3 p) { return {p.x, p.z, p.y}; }

// The camera looks along forward, from in front of the shape, a little above and
// to its right; right and up complete its axes as POV-Ray's look_at makes them.
struct camera_axes {
  vec3 forward, right, up;
  camera_axes() {
    const vec3 back = pov_axes({0.55, -1.0, 0.45});
    forward = back * (-1 / length(back));
    right = vec3{forward.z, 0, -forward.x} *
            (1 / std::sqrt(forward.z * forward.z + forward.x * forward.x));  // sky y cross forward
    up = cross(forward, right);
  }
};

// The shape's extent along the camera's axes (a box that holds every solid,
// plates included), and how many solids there are.
class extent_sink : public solid_sink {
 public:
  explicit extent_sink(const camera_axes& axes) : axes_(axes) {}

  void sphere(const sphere_record& s) override {
    add(s.centre, s.radius);
    ++solids;
  }
  void cone(const cone_record& c) override {
    add(c.base, c.base_radius);
    add(c.apex, c.apex_radius);
    ++solids;
  }
  void plate(const plate_outline& corners) override {
    for (const vec3& v : corners) add(v, 0);
    ++solids;
  }

  vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};  // right, up, forward
  long long solids = 0;

 private:
  void add(vec3 tool_point, double r) {
    // Within the range of 32-bit floats, which POV-Ray's meshes hold, the camera
    // and lights computed from the extent stay finite too.
    if (std::max(std::max(std::fabs(tool_point.x), std::fabs(tool_point.y)),
                 std::max(std::fabs(tool_point.z), std::fabs(r))) > FLT_MAX) {
      throw record_refused("a number too large for a POV-Ray scene: beyond the 32-bit float range (3.4e38)");
    }
    const vec3 p = pov_axes(tool_point);
    const vec3 along{dot(p, axes_.right), dot(p, axes_.up), dot(p, axes_.forward)};
    low = {std::min(low.x, along.x - r), std::min(low.y, along.y - r), std::min(low.z, along.z - r)};
    high = {std::max(high.x, along.x + r), std::max(high.y, along.y + r), std::max(high.z, along.z + r)};
  }
  const camera_axes& axes_;
};

// The texts of the points and radii written lately, by their values' bits: the
// tool's files name a point again for every record that meets it (a cone's ends
// are the spheres before it), and one radius for a whole shape.
class recent_texts {
 public:
  // Puts the text of the point, "<x, z, y>" in POV-Ray's axes.
  [[gnu::always_inline]] void point(output_buffer& out, vec3 p) {
    uint64_t bits[3];
    std::memcpy(&bits[0], &p.x, 8);
    std::memcpy(&bits[1], &p.y, 8);
    std::memcpy(&bits[2], &p.z, 8);
    point_text& kept = points_[((bits[0] ^ bits[1] * 0x9E3779B97F4A7C15u ^ bits[2] * 0xC2B2AE3D27D4EB4Fu) *
                                0x94D049BB133111EBu) >>
                               (64 - BITS)];
    if (kept.length == 0 ||
        ((kept.bits[0] ^ bits[0]) | (kept.bits[1] ^ bits[1]) | (kept.bits[2] ^ bits[2])) != 0) {
      char text[3 * output_buffer::NUMBER_TEXT_ROOM + 8];
      char* at = text;
      *at++ = '<';
      at = output_buffer::write_exact(at, p.x);
      at = put(at, ", ");
      at = output_buffer::write_exact(at, p.z);
      at = put(at, ", ");
      at = output_buffer::write_exact(at, p.y);
      *at++ = '>';
      static_assert(sizeof kept.text <= sizeof text, "a point's text fits its place");
      std::memcpy(kept.text, text, sizeof kept.text);
      std::memcpy(kept.bits, bits, sizeof bits);
      kept.length = size_t(at - text);
    }
    out.put_prefix(kept.text, kept.length);
  }
  [[gnu::always_inline]] void number(output_buffer& out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    number_text& kept = numbers_[(bits * 0x9E3779B97F4A7C15u) >> (64 - BITS)];
    if (kept.length == 0 || kept.bits != bits) {
      char text[output_buffer::NUMBER_TEXT_ROOM];
      static_assert(sizeof kept.text <= sizeof text, "a number's text fits its place");
      kept.length = size_t(output_buffer::write_exact(text, value) - text);
      std::memcpy(kept.text, text, sizeof kept.text);
      kept.bits = bits;
    }
    out.put_prefix(kept.text, kept.length);
  }

 private:
  static constexpr int BITS = 6;
  template <size_t N>
  static char* put(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
  }
  // The longest exact number is 24 characters ("-2.2250738585072014e-308").
  struct point_text {
    uint64_t bits[3];
    size_t length = 0;  // 0: none
    char text[80];
  };
  struct number_text {
    uint64_t bits;
    size_t length = 0;
    char text[24];
  };
  point_text points_[1 << BITS];
  number_text numbers_[1 << BITS];
};

// Writes each solid, and passes it on to extent.
class scene_writer : public solid_sink {
 public:
  scene_writer(output_buffer& out, bool indent, solid_sink& extent)
      : out_(out), indent_(indent ? 2 : 0), extent_(extent) {}

  void sphere(const sphere_record& s) override {
    extent_.sphere(s);
    out_.put_prefix("  ", indent_);
    out_.put("sphere { ");
    recent_.point(out_, s.centre);
    out_.put(", ");
    recent_.number(out_, s.radius);
    out_.put(" texture { Orbiform_Sphere_Texture } }\n");
    ++spheres;
  }
  void cone(const cone_record& c) override {
    extent_.cone(c);
    out_.put_prefix("  ", indent_);
    out_.put("cone { ");
    recent_.point(out_, c.base);
    out_.put(", ");
    recent_.number(out_, c.base_radius);
    out_.put(", ");
    recent_.point(out_, c.apex);
    out_.put(", ");
    recent_.number(out_, c.apex_radius);
    out_.put(" texture { Orbiform_Cone_Texture } }\n");
    ++cones;
  }
  // A mesh of triangles rather than a polygon object: the file's three decimals
  // leave a plate's corners a little off one plane, which a polygon does not forgive.
  void plate(const plate_outline& corners) override {
    extent_.plate(corners);
    out_.put_prefix("  ", indent_);
    out_.put("mesh {");
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
      out_.put(" triangle { ");
      recent_.point(out_, corners[0]);
      out_.put(", ");
      recent_.point(out_, corners[i]);
      out_.put(", ");
      recent_.point(out_, corners[i + 1]);
      out_.put(" }");
    }
    out_.put(" texture { Orbiform_Polygon_Texture } }\n");
    ++polygons;
  }

  long long spheres = 0, cones = 0, polygons = 0;

 private:
  output_buffer& out_;
  recent_texts recent_;
  size_t indent_;  // spaces before each object
  solid_sink& extent_;
};

// The declaration's opening line waits for the second solid: a union wants two
// objects or more, one stands as an object of its own, and none as an object
// that shows nothing. The first solid waits with it, so the file is read once.
class declaration_opener : public solid_sink {
 public:
  declaration_opener(output_buffer& out, solid_sink& scene, const camera_axes& axes)
      : out_(out), scene_(scene), checked_(axes) {}

  // The solid that waits is checked as it comes, so that a refusal names its line.
  void sphere(const sphere_record& s) override {
    if (solids_ == 0) checked_.sphere(s);
    if (open(SPHERES, &s, sizeof s)) scene_.sphere(s);
  }
  void cone(const cone_record& c) override {
    if (solids_ == 0) checked_.cone(c);
    if (open(CONES, &c, sizeof c)) scene_.cone(c);
  }
  void plate(const plate_outline& p) override {
    if (solids_ == 0) checked_.plate(p);
    if (open(POLYGONS, &p, sizeof p)) scene_.plate(p);
  }
  // After the last solid: the opening a shape of one or none has.
  void finish() {
    if (solids_ == 0) {
      out_.put("#declare Orbiform_Shape = sphere { <0, 0, 0>, 0 no_image no_shadow no_reflection }\n");
    } else if (solids_ == 1) {
      out_.put("#declare Orbiform_Shape = object {\n");
      write_first();
    }
  }
  size_t solids() const { return solids_; }

 private:
  // Whether the solid goes on to the scene now; the first waits.
  bool open(solid_kind kind, const void* solid, size_t size) {
    if (++solids_ > 2) return true;
    if (solids_ == 1) {
      first_kind_ = kind;
      std::memcpy(static_cast<void*>(&first_), solid, size);
      return false;
    }
    out_.put("#declare Orbiform_Shape = union {\n");
    write_first();
    return true;
  }
  void write_first() {
    if (first_kind_ == SPHERES) scene_.sphere(first_.sphere);
    if (first_kind_ == CONES) scene_.cone(first_.cone);
    if (first_kind_ == POLYGONS) scene_.plate(first_.plate);
  }

  output_buffer& out_;
  solid_sink& scene_;
  extent_sink checked_;
  size_t solids_ = 0;
  solid_kind first_kind_ = SPHERES;
  union first_solid {
    sphere_record sphere;
    cone_record cone;
    plate_outline plate;
    first_solid() : sphere{} {}
  } first_;
};

void put_vector(output_buffer& out, vec3 p) {
  out.put('<');
  out.put_rounded(p.x);
  out.put(", ");
  out.put_rounded(p.y);
  out.put(", ");
  out.put_rounded(p.z);
  out.put('>');
}

// One texture per kind of solid, in the colours the meshes carry too
// (export/mesh/mesh_writer.h), with two decimals.
std::string texture_declarations() {
  const char* const names[KINDS] = {"Sphere", "Cone", "Polygon"};
  std::string text =
      "// Restyle each kind of object here.\n"
      "#declare Orbiform_Finish = finish { ambient 0.12 diffuse 0.75 specular 0.35 roughness 0.02 }\n";
  for (int k = 0; k < KINDS; ++k) {
    char line[160];
    std::snprintf(
        line, sizeof line,
        "#declare Orbiform_%s_Texture = texture { pigment { color rgb <%.2f, %.2f, %.2f> } finish { "
        "Orbiform_Finish } }\n",
        names[k], KIND_COLOURS[k][0], KIND_COLOURS[k][1], KIND_COLOURS[k][2]);
    text += line;
  }
  return text + "\n";
}
const std::string TEXTURES = texture_declarations();

// The camera and lights, for any image size: the picture's narrower side sees 40 degrees; the
// camera stands back along its forward axis until the extent's near face fits
// both sides of the picture, whatever its image_width / image_height.
void put_camera(output_buffer& out, const camera_axes& axes, vec3 low, vec3 high) {
  const vec3 half = (high - low) * 0.5;
  const vec3 mid = (low + high) * 0.5;
  const vec3 look_at = axes.right * mid.x + axes.up * mid.y + axes.forward * mid.z;
  const vec3 light = look_at + pov_axes({-1.2, -1.5, 2.2}) * (2 * std::max(length(half), 1e-3));
  out.put("background { color rgb <0.97, 0.97, 0.95> }\n");
  out.put("#declare Orbiform_Aspect = image_width / image_height;\n");
  out.put("#declare Orbiform_Right_Tangent = tan(radians(20)) * max(Orbiform_Aspect, 1);\n");
  out.put("#declare Orbiform_Up_Tangent = Orbiform_Right_Tangent / Orbiform_Aspect;\n");
  out.put("#declare Orbiform_Look_At = ");
  put_vector(out, look_at);
  out.put(";\n#declare Orbiform_Location = Orbiform_Look_At - ");
  put_vector(out, axes.forward);
  out.put(" * (");
  out.put_rounded(std::max(half.z, 1e-3));
  out.put(" + 1.08 * max(");
  out.put_rounded(half.x);
  out.put(" / Orbiform_Right_Tangent, ");
  out.put_rounded(half.y);
  out.put(" / Orbiform_Up_Tangent));\n");
  out.put(
      "camera { location Orbiform_Location look_at Orbiform_Look_At right x * Orbiform_Aspect "
      "angle 2 * degrees(atan(Orbiform_Right_Tangent)) }\n");
  out.put("light_source { ");
  put_vector(out, light);
  out.put(" color rgb 1 }\n");
  out.put("light_source { Orbiform_Location color rgb 0.35 shadowless }\n");
}

}  // namespace

export_result write_pov(const vo_source& input, output_buffer& out, const export_options& options) {
  const camera_axes axes;
  extent_sink extent(axes);
  if (options.camera) {
    out.put(
        "// A scene made by orbiform-export from a sphere.vo file.\n"
        "#version 3.7;\n"
        "global_settings { assumed_gamma 1.0 }\n\n");
    out.put(TEXTURES);
  } else {
    out.put(
        "// Declarations made by orbiform-export from a sphere.vo file, for a scene of\n"
        "// one's own: #include this file, then show the shape with object { Orbiform_Shape }.\n");
    out.put(TEXTURES);
  }

  scene_writer scene(out, !options.camera, extent);
  declaration_opener opener(out, scene, axes);
  solid_filter written(options.camera ? static_cast<solid_sink&>(scene) : opener);
  input.read(written);
  if (!options.camera) opener.finish();
  if (options.camera) {
    // With nothing to show, the view of a unit sphere at the origin.
    if (extent.solids == 0) {
      extent.low = {-1, -1, -1};
      extent.high = {1, 1, 1};
    }
    // After the objects, so that the file is read once: POV-Ray takes a scene's
    // parts in any order.
    out.put("\n");
    put_camera(out, axes, extent.low, extent.high);
  } else if (extent.solids != 0) {
    out.put("}\n");
  }

  export_result result;
  const auto count = [](long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  result.summary = count(scene.spheres, "sphere", "spheres") + ", " + count(scene.cones, "cone", "cones") +
                   ", " + count(scene.polygons, "polygon", "polygons");
  result.left_out = written.left_out();
  return result;
}
