// glTF 2.0 binary with EXT_mesh_gpu_instancing (--instances): every sphere is
// an instance of one unit sphere (TRANSLATION and SCALE), every cone of equal
// end radii an instance of one unit cylinder (TRANSLATION, ROTATION and SCALE);
// tapered cones and plates stay meshes of their own, laid out as in the plain
// .glb. The extension is required: a client without it would show one sphere.
// The counting pass counts the instances; the BIN chunk's parts then have their
// offsets and are written side by side as the solids come.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "export/files/file_region.h"
#include "export/formats/gltf_parts.h"
#include "export/mesh/geometry.h"
#include "export/mesh/mesh_export.h"

namespace {

constexpr size_t VERTEX_BYTES = GLB_VERTEX_BYTES;

// The parts of the BIN chunk, in their order there.
enum part : int {
  SPHERE_VERTICES,
  SPHERE_INDICES,
  CYLINDER_VERTICES,
  CYLINDER_INDICES,
  SPHERE_TRANSLATIONS,
  SPHERE_SCALES,
  CYLINDER_TRANSLATIONS,
  CYLINDER_ROTATIONS,
  CYLINDER_SCALES,
  CONE_VERTICES,
  CONE_INDICES,
  PLATE_VERTICES,
  PLATE_INDICES,
  PARTS
};

// Into glTF's axes, y up: the tool's z becomes y and its y becomes -z, a
// rotation, as in the plain .glb.
void to_gltf(const double* tool, float* gltf) {
  gltf[0] = mesh_float(tool[0]);
  gltf[1] = mesh_float(tool[2]);
  gltf[2] = mesh_float(-tool[1]);
}

// One mesh in the making, with the vertices and triangles it will hold.
struct mesh_part : glb_mesh_part {
  uint64_t vertices = 0, triangles = 0;
};

class instance_writer : public mesh_writer {
 public:
  instance_writer(output_buffer& out, const export_options& options)
      : out_(out), writer_(out), unit_(make_unit_solids(options.resolution)), scale_(options.scale) {}

  bool needs_sizes() const override { return true; }
  bool kinds_apart() const override { return true; }

  bool take(const sphere_record& s, bool counting) override {
    if (counting) {
      ++spheres_;
      return true;
    }
    const double centre[3] = {s.centre.x * scale_, s.centre.y * scale_, s.centre.z * scale_};
    const double r = s.radius * scale_;
    put_floats(SPHERE_TRANSLATIONS, centre, 3, true);
    const double scale[3] = {r, r, r};
    put_floats(SPHERE_SCALES, scale, 3, false);
    return true;
  }

  bool take(const cone_record& c, bool counting) override {
    if (c.base_radius != c.apex_radius) return false;
    if (counting) {
      ++cylinders_;
      return true;
    }
    // The unit cylinder's axis is its z from 0 to 1, turned as place_cone turns
    // its circle, so that each instance's vertices are the plain mesh's.
    const vec3 axis = c.apex - c.base;
    const double height = length(axis);
    const vec3 w = axis * (1 / height);
    const vec3 helper = std::fabs(w.x) < 0.9 ? vec3{1, 0, 0} : vec3{0, 1, 0};
    const vec3 cu = cross(helper, w);
    const vec3 u = cu * (1 / length(cu));
    const vec3 v = cross(w, u);
    const double base[3] = {c.base.x * scale_, c.base.y * scale_, c.base.z * scale_};
    put_floats(CYLINDER_TRANSLATIONS, base, 3, true);
    put_rotation(u, v, w);
    const double scale[3] = {c.base_radius * scale_, c.base_radius * scale_, height * scale_};
    put_floats(CYLINDER_SCALES, scale, 3, false);
    return true;
  }

  void begin(const mesh_totals& sizes) override {
    require_little_endian();
    const uint64_t cylinder_vertices = unit_.frustum.vertices,
                   cylinder_triangles = unit_.frustum.indices.size() / 3;
    parts_[CONES].vertices = sizes.kind[CONES].vertices - cylinders_ * cylinder_vertices;
    parts_[CONES].triangles = sizes.kind[CONES].triangles - cylinders_ * cylinder_triangles;
    parts_[POLYGONS].vertices = sizes.kind[POLYGONS].vertices;
    parts_[POLYGONS].triangles = sizes.kind[POLYGONS].triangles;
    const mesh_size sphere = sphere_size(unit_);
    bytes_[SPHERE_VERTICES] = spheres_ ? sphere.vertices * VERTEX_BYTES : 0;
    bytes_[SPHERE_INDICES] = spheres_ ? sphere.triangles * 12 : 0;
    bytes_[CYLINDER_VERTICES] = cylinders_ ? cylinder_vertices * VERTEX_BYTES : 0;
    bytes_[CYLINDER_INDICES] = cylinders_ ? cylinder_triangles * 12 : 0;
    bytes_[SPHERE_TRANSLATIONS] = bytes_[SPHERE_SCALES] = spheres_ * 12;
    bytes_[CYLINDER_TRANSLATIONS] = bytes_[CYLINDER_SCALES] = cylinders_ * 12;
    bytes_[CYLINDER_ROTATIONS] = cylinders_ * 16;
    bytes_[CONE_VERTICES] = parts_[CONES].vertices * VERTEX_BYTES;
    bytes_[CONE_INDICES] = parts_[CONES].triangles * 12;
    bytes_[PLATE_VERTICES] = parts_[POLYGONS].vertices * VERTEX_BYTES;
    bytes_[PLATE_INDICES] = parts_[POLYGONS].triangles * 12;
    uint64_t bin = 0;
    for (int p = 0; p < PARTS; ++p) {
      offsets_[p] = bin;
      bin += bytes_[p];  // a multiple of 4, as the accessors want
    }
    bin_bytes_ = bin;
    // The unit solids' bounds are known now, the meshes' at the end.
    if (spheres_) {
      for (size_t i = 0; i < unit_.sphere.size(); i += 3) {
        float v[3];
        to_gltf(&unit_.sphere[i], v);
        for (int a = 0; a < 3; ++a) {
          unit_low_[0][a] = std::min(unit_low_[0][a], v[a]);
          unit_high_[0][a] = std::max(unit_high_[0][a], v[a]);
        }
      }
    }
    for (size_t j = 0; j < size_t(unit_.segments); ++j) {
      const float x = float(unit_.cosine[j]), y = float(unit_.sine[j]);
      unit_low_[1][0] = std::min(unit_low_[1][0], x);
      unit_high_[1][0] = std::max(unit_high_[1][0], x);
      unit_low_[1][1] = std::min(unit_low_[1][1], y);
      unit_high_[1][1] = std::max(unit_high_[1][1], y);
    }
    unit_low_[1][2] = 0;
    unit_high_[1][2] = 1;
    const std::string json = json_of();
    json_bytes_ = json.size();
    const uint64_t bin_start =
        put_glb_head(out_, *this, json, bin_bytes_,
                     "the mesh is larger than the 4 GiB a .glb can hold, with instances too: a lower "
                     "--resolution makes fewer triangles");
    for (int p = 0; p < PARTS; ++p)
      regions_[p] = std::make_unique<file_region>(writer_, bin_start + offsets_[p]);
    parts_[CONES].vertex_region = std::move(regions_[CONE_VERTICES]);
    parts_[CONES].index_region = std::move(regions_[CONE_INDICES]);
    parts_[POLYGONS].vertex_region = std::move(regions_[PLATE_VERTICES]);
    parts_[POLYGONS].index_region = std::move(regions_[PLATE_INDICES]);
    if (spheres_) write_unit_sphere();
    if (cylinders_) write_unit_cylinder();
  }

  // A tapered cone or a plate.
  void solid(solid_kind k, const solid_mesh& mesh) override { parts_[k].add(mesh); }

  void finish() override {
    for (std::unique_ptr<file_region>& region : regions_) {
      if (region) region->flush();
    }
    for (mesh_part& part : parts_) part.flush();
    writer_.drain();
    const std::string json = json_of();
    if (json.size() != json_bytes_) throw mesh_error("the glTF JSON changed its length");
    out_.put_at(20, json.data(), json.size());
  }

  // What was written: "V vertices, F faces, I instances".
  std::string written() const {
    const mesh_size sphere = sphere_size(unit_);
    uint64_t vertices = parts_[CONES].vertices + parts_[POLYGONS].vertices,
             faces = parts_[CONES].triangles + parts_[POLYGONS].triangles;
    if (spheres_) {
      vertices += sphere.vertices;
      faces += sphere.triangles;
    }
    if (cylinders_) {
      vertices += unit_.frustum.vertices;
      faces += unit_.frustum.indices.size() / 3;
    }
    return std::to_string(vertices) + " vertices, " + std::to_string(faces) + " faces, " +
           std::to_string(spheres_ + cylinders_) + " instances";
  }

 private:
  // count numbers as floats into part p, turned into glTF's axes when they are a point.
  void put_floats(part p, const double* numbers, int count, bool point) {
    float f[4];
    if (point) {
      to_gltf(numbers, f);
    } else {
      for (int i = 0; i < count; ++i) f[i] = mesh_float(numbers[i]);
    }
    for (int i = 0; i < count; ++i) {
      if (!std::isfinite(f[i])) throw mesh_error("a coordinate is too large for the mesh's 32-bit floats");
    }
    std::memcpy(regions_[p]->claim(size_t(count) * sizeof(float)), f, size_t(count) * sizeof(float));
  }

  // The unit quaternion (x, y, z, w) of the rotation whose columns are u, v and w
  // in glTF's axes.
  void put_rotation(vec3 u, vec3 v, vec3 w) {
    const double cu[3] = {u.x, u.z, -u.y}, cv[3] = {v.x, v.z, -v.y}, cw[3] = {w.x, w.z, -w.y};
    const double m00 = cu[0], m10 = cu[1], m20 = cu[2], m01 = cv[0], m11 = cv[1], m21 = cv[2], m02 = cw[0],
                 m12 = cw[1], m22 = cw[2];
    double q[4];  // x, y, z, w
    const double trace = m00 + m11 + m22;
    if (trace > 0) {
      const double s = 2 * std::sqrt(trace + 1);
      q[3] = s / 4;
      q[0] = (m21 - m12) / s;
      q[1] = (m02 - m20) / s;
      q[2] = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
      const double s = 2 * std::sqrt(1 + m00 - m11 - m22);
      q[3] = (m21 - m12) / s;
      q[0] = s / 4;
      q[1] = (m01 + m10) / s;
      q[2] = (m02 + m20) / s;
    } else if (m11 > m22) {
      const double s = 2 * std::sqrt(1 + m11 - m00 - m22);
      q[3] = (m02 - m20) / s;
      q[0] = (m01 + m10) / s;
      q[1] = s / 4;
      q[2] = (m12 + m21) / s;
    } else {
      const double s = 2 * std::sqrt(1 + m22 - m00 - m11);
      q[3] = (m10 - m01) / s;
      q[0] = (m02 + m20) / s;
      q[1] = (m12 + m21) / s;
      q[2] = s / 4;
    }
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    float f[4];
    for (int i = 0; i < 4; ++i) f[i] = mesh_float(q[i] / norm);
    std::memcpy(regions_[CYLINDER_ROTATIONS]->claim(sizeof f), f, sizeof f);
  }

  // The unit sphere already in glTF's axes: its instances need no rotation.
  void write_unit_sphere() {
    for (size_t i = 0; i < unit_.sphere.size(); i += 3) {
      float v[6];
      to_gltf(&unit_.sphere[i], v);
      to_gltf(&unit_.sphere[i], v + 3);
      std::memcpy(regions_[SPHERE_VERTICES]->claim(VERTEX_BYTES), v, VERTEX_BYTES);
    }
    write_indices(SPHERE_INDICES, unit_.sphere_indices);
  }

  // The unit cylinder in its own axes, z along it from 0 to 1, its vertices in
  // the order of place_cone's: the side's two rims, then each cap's rim and centre.
  void write_unit_cylinder() {
    const size_t n = size_t(unit_.segments);
    const auto put = [&](float x, float y, float z, float nx, float ny, float nz) {
      const float v[6] = {x, y, z, nx, ny, nz};
      std::memcpy(regions_[CYLINDER_VERTICES]->claim(VERTEX_BYTES), v, VERTEX_BYTES);
    };
    for (float z : {0.0f, 1.0f}) {
      for (size_t j = 0; j < n; ++j) {
        const float x = float(unit_.cosine[j]), y = float(unit_.sine[j]);
        put(x, y, z, x, y, 0);
      }
    }
    for (float z : {0.0f, 1.0f}) {
      const float nz = z == 0 ? -1.0f : 1.0f;
      for (size_t j = 0; j < n; ++j) put(float(unit_.cosine[j]), float(unit_.sine[j]), z, 0, 0, nz);
      put(0, 0, z, 0, 0, nz);
    }
    write_indices(CYLINDER_INDICES, unit_.frustum.indices);
  }

  void write_indices(part p, const std::vector<uint32_t>& indices) {
    for (const uint32_t index : indices) std::memcpy(regions_[p]->claim(sizeof index), &index, sizeof index);
  }

  // The JSON, in the same length whatever the meshes' bounds hold.
  std::string json_of() const {
    std::string nodes, meshes, materials, accessors, views, scene_nodes;
    int node_count = 0, accessor_count = 0, view_count = 0, material_count = 0;
    const auto view = [&](part p, bool vertices, bool indices) {
      append(views, "%s{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%llu%s}", view_count ? "," : "",
             (unsigned long long)offsets_[p], (unsigned long long)bytes_[p],
             vertices  ? ",\"byteStride\":24,\"target\":34962"
             : indices ? ",\"target\":34963"
                       : "");
      return view_count++;
    };
    const auto accessor = [&](int view_index, const char* type, int component, uint64_t count,
                              const char* more) {
      append(accessors, "%s{\"bufferView\":%d,\"componentType\":%d,\"count\":%llu,\"type\":\"%s\"%s}",
             accessor_count ? "," : "", view_index, component, (unsigned long long)count, type, more);
      return accessor_count++;
    };
    int kind_material[KINDS] = {-1, -1, -1};
    const auto material = [&](solid_kind k) {
      if (kind_material[k] < 0) {
        append_material(materials, material_count ? "," : "", k);
        kind_material[k] = material_count++;
      }
      return kind_material[k];
    };
    // A mesh of one triangle primitive over interleaved positions and normals.
    const auto mesh = [&](const char* name, part vertex_part, part index_part, uint64_t vertices,
                          uint64_t triangles, const float* low, const float* high, solid_kind kind) {
      const int vertex_view = view(vertex_part, true, false), index_view = view(index_part, false, true);
      std::string bounds = ",\"min\":[";
      append_bound(bounds, low);
      bounds += "],\"max\":[";
      append_bound(bounds, high);
      bounds += "]";
      const int position = accessor(vertex_view, "VEC3", 5126, vertices, bounds.c_str());
      const int normal = accessor(vertex_view, "VEC3", 5126, vertices, ",\"byteOffset\":12");
      const int indices = accessor(index_view, "SCALAR", 5125, 3 * triangles, "");
      const int mesh_index = node_count;  // one mesh per node
      append(meshes,
             "%s{\"name\":\"%s\",\"primitives\":[{\"attributes\":{\"POSITION\":%d,\"NORMAL\":%d},"
             "\"indices\":%d,\"material\":%d,\"mode\":4}]}",
             mesh_index ? "," : "", name, position, normal, indices, material(kind));
      return mesh_index;
    };
    const auto node = [&](const char* name, int mesh_index, const std::string& instancing) {
      append(nodes, "%s{\"name\":\"%s\",\"mesh\":%d", node_count ? "," : "", name, mesh_index);
      nodes += instancing + "}";
      append(scene_nodes, "%s%d", node_count ? "," : "", node_count);
      ++node_count;
    };
    const auto instancing = [&](part translations, int rotations, part scales, uint64_t count) {
      std::string text = ",\"extensions\":{\"EXT_mesh_gpu_instancing\":{\"attributes\":{";
      append(text, "\"TRANSLATION\":%d", accessor(view(translations, false, false), "VEC3", 5126, count, ""));
      if (rotations >= 0)
        append(text, ",\"ROTATION\":%d",
               accessor(view(part(rotations), false, false), "VEC4", 5126, count, ""));
      append(text, ",\"SCALE\":%d", accessor(view(scales, false, false), "VEC3", 5126, count, ""));
      return text + "}}}";
    };
    const mesh_size sphere = sphere_size(unit_);
    if (spheres_) {
      const int m = mesh("spheres", SPHERE_VERTICES, SPHERE_INDICES, sphere.vertices, sphere.triangles,
                         unit_low_[0], unit_high_[0], SPHERES);
      node("spheres", m, instancing(SPHERE_TRANSLATIONS, -1, SPHERE_SCALES, spheres_));
    }
    if (cylinders_) {
      const int m = mesh("cylinders", CYLINDER_VERTICES, CYLINDER_INDICES, unit_.frustum.vertices,
                         unit_.frustum.indices.size() / 3, unit_low_[1], unit_high_[1], CONES);
      node("cylinders", m,
           instancing(CYLINDER_TRANSLATIONS, CYLINDER_ROTATIONS, CYLINDER_SCALES, cylinders_));
    }
    if (parts_[CONES].vertices) {
      const int m = mesh("cones", CONE_VERTICES, CONE_INDICES, parts_[CONES].vertices,
                         parts_[CONES].triangles, parts_[CONES].low, parts_[CONES].high, CONES);
      node("cones", m, "");
    }
    if (parts_[POLYGONS].vertices) {
      const int m = mesh("polygons", PLATE_VERTICES, PLATE_INDICES, parts_[POLYGONS].vertices,
                         parts_[POLYGONS].triangles, parts_[POLYGONS].low, parts_[POLYGONS].high, POLYGONS);
      node("polygons", m, "");
    }
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"orbiform-export\"},";
    if (spheres_ || cylinders_)
      json +=
          "\"extensionsUsed\":[\"EXT_mesh_gpu_instancing\"],\"extensionsRequired\":[\"EXT_mesh_gpu_"
          "instancing\"],";
    json += "\"scene\":0,\"scenes\":[{\"name\":\"orbiform\"";
    if (node_count == 0) return padded(json + "}]}");
    json += ",\"nodes\":[" + scene_nodes + "]}],\"nodes\":[" + nodes + "],\"meshes\":[" + meshes +
            "],\"materials\":[" + materials + "],\"accessors\":[" + accessors + "],\"bufferViews\":[" +
            views + "],";
    append(json, "\"buffers\":[{\"byteLength\":%llu}]}", (unsigned long long)bin_bytes_);
    return padded(json);
  }

  output_buffer& out_;
  background_writer writer_;
  const unit_solids unit_;
  const double scale_;
  uint64_t spheres_ = 0, cylinders_ = 0;  // instances, from the counting pass
  mesh_part parts_[KINDS];                // the tapered cones' and the plates' meshes
  // The unit sphere's and the unit cylinder's bounds.
  float unit_low_[2][3] = {{FLT_MAX, FLT_MAX, FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}},
        unit_high_[2][3] = {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  uint64_t offsets_[PARTS] = {}, bytes_[PARTS] = {};
  uint64_t bin_bytes_ = 0, json_bytes_ = 0;
  std::unique_ptr<file_region> regions_[PARTS];
};

}  // namespace

export_result export_glb_instances(const vo_source& input, output_buffer& out,
                                   const export_options& options) {
  instance_writer writer(out, options);
  export_result result = export_mesh(input, writer, options);
  // The solids and merged duplicates of the summary, after what this file holds.
  const size_t open = result.summary.find(" (");
  result.summary = writer.written() + (open == std::string::npos ? "" : result.summary.substr(open));
  return result;
}
