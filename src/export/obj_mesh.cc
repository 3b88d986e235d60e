// Wavefront OBJ: "v" and "vn" lines per vertex, "f v//vn" triangles, one object
// and material per kind, the kinds one after the other; and the .mtl beside it.
#include <cstdio>
#include <string>

#include "export/mesh_formats.h"

namespace {

class obj_writer : public mesh_format {
 public:
  obj_writer(std::ostream& out, const std::string& mtl_name) : out_(out), mtl_name_(mtl_name) {}

  bool kind_by_kind() const override { return true; }

  void begin(const mesh_totals&) override {
    out_ << "# A mesh made by orbiform-export from a sphere.vo file; y is the polar axis.\n"
         << "mtllib " << mtl_name_ << '\n';
  }

  void begin_kind(solid_kind kind) override {
    kind_ = kind;
    started_ = false;
  }

  // In OBJ's axes, y up: the tool's z becomes y and its y becomes -z (a rotation).
  void solid(solid_kind, const solid_mesh& mesh) override {
    if (!started_) out_ << "o " << KIND_NAMES[kind_] << "\nusemtl " << KIND_NAMES[kind_] << '\n';
    started_ = true;
    std::string text;
    char line[160];
    for (size_t v = 0; v < mesh.vertex_count(); ++v) {
      const float* p = &mesh.positions[3 * v];
      text.append(line, size_t(std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", double(p[0]),
                                             double(p[2]), -double(p[1]))));
    }
    for (size_t v = 0; v < mesh.vertex_count(); ++v) {
      const float* n = &mesh.normals[3 * v];
      text.append(line, size_t(std::snprintf(line, sizeof line, "vn %.6g %.6g %.6g\n", double(n[0]),
                                             double(n[2]), -double(n[1]))));
    }
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const unsigned long long a = base_ + mesh.indices[i], b = base_ + mesh.indices[i + 1],
                               c = base_ + mesh.indices[i + 2];
      text.append(line, size_t(std::snprintf(line, sizeof line, "f %llu//%llu %llu//%llu %llu//%llu\n", a, a,
                                             b, b, c, c)));
    }
    out_.write(text.data(), std::streamsize(text.size()));
    base_ += mesh.vertex_count();
  }

  void finish(const mesh_totals&) override {
    out_.flush();
    if (!out_) throw mesh_error("writing failed");
  }

 private:
  std::ostream& out_;
  std::string mtl_name_;
  solid_kind kind_ = SPHERES;
  bool started_ = false;
  uint64_t base_ = 1;  // OBJ counts vertices from 1
};

}  // namespace

std::unique_ptr<mesh_format> obj_format(std::ostream& out, const std::string& mtl_name) {
  return std::make_unique<obj_writer>(out, mtl_name);
}

void write_mtl(std::ostream& out) {
  out << "# The materials of a mesh made by orbiform-export, the colours of its POV-Ray scene.\n";
  char text[200];
  for (int k = 0; k < KINDS; ++k) {
    std::snprintf(
        text, sizeof text,
        "\nnewmtl %s\nKa %.2f %.2f %.2f\nKd %.2f %.2f %.2f\nKs 0.35 0.35 0.35\nNs 64\nd 1\nillum 2\n",
        KIND_NAMES[k], 0.12 * KIND_COLOURS[k][0], 0.12 * KIND_COLOURS[k][1], 0.12 * KIND_COLOURS[k][2],
        KIND_COLOURS[k][0], KIND_COLOURS[k][1], KIND_COLOURS[k][2]);
    out << text;
  }
}
