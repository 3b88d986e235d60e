// Wavefront OBJ: "v" and "vn" lines per vertex, "f v//vn" triangles, one object
// and material per kind, the kinds one after the other (a pass over the input
// each); and the .mtl beside it with the POV-Ray scene's colours.
#include "export/mesh_export.h"
#include "export/mesh_formats.h"

namespace {

class obj_writer : public mesh_format {
 public:
  obj_writer(output_buffer& out, const std::string& mtl_name) : out_(out), mtl_name_(mtl_name) {}

  bool kind_by_kind() const override { return true; }

  void begin(const mesh_totals&) override {
    out_.put("# A mesh made by orbiform-export from a sphere.vo file; y is the polar axis.\n");
    if (!mtl_name_.empty()) {
      out_.put("mtllib ");
      out_.put(mtl_name_);
      out_.put('\n');
    }
  }

  void begin_kind(solid_kind kind) override {
    kind_ = kind;
    started_ = false;
  }

  // In OBJ's axes, y up: the tool's z becomes y and its y becomes -z (a rotation).
  void solid(solid_kind, const solid_mesh& mesh) override {
    if (!started_) {
      out_.put("o ");
      out_.put(KIND_NAMES[kind_]);
      out_.put("\nusemtl ");
      out_.put(KIND_NAMES[kind_]);
      out_.put('\n');
      started_ = true;
    }
    for (size_t v = 0; v < mesh.vertex_count(); ++v) triple("v ", &mesh.positions[3 * v]);
    for (size_t v = 0; v < mesh.vertex_count(); ++v) triple("vn ", &mesh.normals[3 * v]);
    for (size_t i = 0; i < mesh.index_count; i += 3) {
      out_.put('f');
      for (int corner = 0; corner < 3; ++corner) {
        const unsigned long long index = base_ + mesh.indices[i + size_t(corner)];
        out_.put(' ');
        out_.put_count(index);
        out_.put("//");
        out_.put_count(index);
      }
      out_.put('\n');
    }
    base_ += mesh.vertex_count();
  }

  void finish() override {}

 private:
  void triple(const char* lead, const float* v) {
    out_.put(lead);
    out_.put_rounded(v[0]);
    out_.put(' ');
    out_.put_rounded(v[2]);
    out_.put(' ');
    out_.put_rounded(-v[1]);
    out_.put('\n');
  }

  output_buffer& out_;
  std::string mtl_name_;
  solid_kind kind_ = SPHERES;
  bool started_ = false;
  uint64_t base_ = 1;  // OBJ counts vertices from 1
};

}  // namespace

export_result export_obj(const vo_source& input, output_buffer& out, const export_options& options) {
  obj_writer writer(out, options.material_library);
  return export_mesh(input, writer, options);
}

void write_mtl(output_buffer& out) {
  out.put("# The materials of a mesh made by orbiform-export: the colours of its POV-Ray scene.\n");
  for (int k = 0; k < KINDS; ++k) {
    out.put("\nnewmtl ");
    out.put(KIND_NAMES[k]);
    out.put("\nKa");
    for (double c : KIND_COLOURS[k]) {
      out.put(' ');
      out.put_rounded(0.12 * double(c));  // the scene's ambient
    }
    out.put("\nKd");
    for (double c : KIND_COLOURS[k]) {
      out.put(' ');
      out.put_rounded(double(c));
    }
    out.put("\nKs 0.35 0.35 0.35\nNs 64\nd 1\nillum 2\n");
  }
}
