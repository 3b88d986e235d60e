// Wavefront OBJ: per solid its distinct positions as "v" lines, its distinct
// normals as "vn" lines and its triangles as "f v//vn", so that a cone's caps
// share its side's rim and every solid is closed; one object and material per
// kind, the kinds one after the other; and the .mtl beside it with the POV-Ray
// scene's colours. The text is the larger part of the work: each float is
// written as the shortest text that reads back as it, kept for the floats met
// lately, a solid's normals are copied from the last solid that had the same,
// and the vertex numbers count up as text.
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/files/number_text.h"
#include "export/formats/mesh_outputs.h"
#include "export/mesh/mesh_export.h"

namespace {

// The shortest text that reads back as a float (std::to_chars), "0" for either
// zero, kept for the floats met lately: a solid's coordinates repeat (a ring's
// height, a cone's rims about its axis), and so do its neighbours'.
class float_texts {
 public:
  static constexpr size_t ROOM = 16;  // bytes written, of which length counts; at most 15 are text

  float_texts() {
    for (entry& e : table_) set(e, 0.0f);  // every slot holds some float's text
  }

  // Writes value's text at to, which has room for ROOM bytes; returns its end.
  char* put(char* to, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    entry& e = table_[(bits * 0x9E3779B1u) >> (32 - SLOT_BITS)];
    if (e.bits != bits) set(e, value);
    std::memcpy(to, e.text, ROOM);
    return to + e.length;
  }

 private:
  static constexpr int SLOT_BITS = 12;
  struct entry {
    char text[ROOM];
    uint32_t bits, length;
  };

  static void set(entry& e, float value) {
    std::memcpy(&e.bits, &value, sizeof value);
    e.length = uint32_t(shortest_text(e.text, e.text + ROOM, value == 0 ? 0.0f : value) - e.text);
  }

  entry table_[1 << SLOT_BITS];
};

// A count's decimal text, stepped up by one: the next vertex's number.
class decimal_count {
 public:
  static constexpr size_t ROOM = 24;  // bytes copy_to writes

  decimal_count() {
    std::memset(digits_, '0', sizeof digits_);
    digits_[END - 1] = '1';  // OBJ counts from 1
  }

  // Writes the count's digits at to, which has room for ROOM bytes; returns their length.
  size_t copy_to(char* to) const {
    std::memcpy(to, digits_ + first_, ROOM);
    return END - first_;
  }

  void step() {
    size_t i = END - 1;
    while (digits_[i] == '9') digits_[i--] = '0';
    ++digits_[i];  // a '0' before the first digit becomes its new first
    if (i < first_) first_ = i;
  }

 private:
  static constexpr size_t END = 24;  // past the last digit; ROOM bytes follow for copy_to
  char digits_[END + ROOM];
  size_t first_ = END - 1;
};

// The "vn" lines of one set of normals, and the floats they are of.
struct normal_lines {
  std::vector<float> normals;
  std::string text;
};

class obj_writer : public mesh_writer {
 public:
  obj_writer(output_buffer& out, const std::string& mtl_name) : out_(out), mtl_name_(mtl_name) {}

  bool kind_by_kind() const override { return true; }

  void begin(const mesh_totals&) override {
    out_.put("# A mesh made by orbiform-export from a sphere.vo file; y is the polar axis.\n");
    if (!mtl_name_.empty()) {
      // Whatever the caller checked: a name is never lines of its own.
      if (const std::string problem = material_name_problem(mtl_name_); !problem.empty())
        throw mesh_error(problem);
      out_.put("mtllib ");
      out_.put(mtl_name_);
      out_.put('\n');
    }
  }

  void begin_kind(solid_kind kind) override {
    kind_ = kind;
    started_ = false;
  }

  void solid(solid_kind, const solid_mesh& mesh) override {
    if (!started_) {
      out_.put("o ");
      out_.put(KIND_NAMES[kind_]);
      out_.put("\nusemtl ");
      out_.put(KIND_NAMES[kind_]);
      out_.put('\n');
      started_ = true;
    }
    const vertex_sharing& sharing = *mesh.sharing;
    const size_t vertices = mesh.vertex_count();
    uint32_t next = 0;
    for (size_t v = 0; v < vertices && next < sharing.positions; ++v) {
      if (sharing.position_of[v] != next) continue;
      ++next;
      triple('v', &mesh.positions[3 * v]);
    }
    out_.put(normals_of(mesh));
    number_corners(mesh);
    for (size_t i = 0; i < mesh.index_count; i += 3) {
      char* p = out_.room(FACE_ROOM);
      *p++ = 'f';
      for (size_t c = 0; c < 3; ++c) {
        const corner_text& corner = corners_[mesh.indices[i + c]];
        *p++ = ' ';
        std::memcpy(p, corner.text, sizeof corner.text);
        p += corner.length;
      }
      *p++ = '\n';
      out_.wrote(p);
    }
  }

  void finish() override {}

 private:
  // In OBJ's axes, y up: the tool's z becomes y and its y becomes -z (a rotation).
  static char* put_triple(float_texts& texts, char* p, const float* v) {
    *p++ = ' ';
    p = texts.put(p, v[0]);
    *p++ = ' ';
    p = texts.put(p, v[2]);
    *p++ = ' ';
    p = texts.put(p, -v[1]);
    *p++ = '\n';
    return p;
  }

  void triple(char lead, const float* v) {
    char* p = out_.room(LINE_ROOM);
    *p++ = lead;
    out_.wrote(put_triple(texts_, p, v));
  }

  // The solid's "vn" lines: those of one of the last few solids of its kind with
  // the same normals (every sphere of a resolution, cones and plates that face
  // alike), or made now and kept in place of the oldest.
  std::string_view normals_of(const solid_mesh& mesh) {
    const vertex_sharing& sharing = *mesh.sharing;
    distinct_.resize(3 * size_t(sharing.normals));
    uint32_t next = 0;
    for (size_t v = 0; v < mesh.vertex_count() && next < sharing.normals; ++v) {
      if (sharing.normal_of[v] != next) continue;
      std::memcpy(&distinct_[3 * size_t(next++)], &mesh.normals[3 * v], 3 * sizeof(float));
    }
    normal_lines* kept = kept_normals_[kind_];
    for (size_t i = 0; i < KEPT_NORMALS; ++i) {
      if (kept[i].normals == distinct_) return kept[i].text;
    }
    normal_lines& made = kept[oldest_[kind_]];
    oldest_[kind_] = (oldest_[kind_] + 1) % KEPT_NORMALS;
    made.normals = distinct_;
    made.text.resize(distinct_.size() / 3 * LINE_ROOM);
    char* const start = &made.text[0];
    char* p = start;
    for (size_t i = 0; i < distinct_.size(); i += 3) {
      *p++ = 'v';
      *p++ = 'n';
      p = put_triple(texts_, p, &distinct_[i]);
    }
    made.text.resize(size_t(p - start));
    return made.text;
  }

  // Each vertex's "v//vn" text from the numbers its position and normal take in
  // the file, the solid's positions and normals following those before.
  void number_corners(const solid_mesh& mesh) {
    const vertex_sharing& sharing = *mesh.sharing;
    numbers_.resize(size_t(sharing.positions) + sharing.normals);
    for (uint32_t i = 0; i < sharing.positions; ++i, position_number_.step())
      numbers_[i].length = position_number_.copy_to(numbers_[i].text);
    number_text* const normal_numbers = numbers_.data() + sharing.positions;
    for (uint32_t i = 0; i < sharing.normals; ++i, normal_number_.step())
      normal_numbers[i].length = normal_number_.copy_to(normal_numbers[i].text);
    corners_.resize(mesh.vertex_count());
    for (size_t v = 0; v < corners_.size(); ++v) {
      const number_text& position = numbers_[sharing.position_of[v]];
      const number_text& normal = normal_numbers[sharing.normal_of[v]];
      char* p = corners_[v].text;
      std::memcpy(p, position.text, sizeof position.text);
      p += position.length;
      *p++ = '/';
      *p++ = '/';
      std::memcpy(p, normal.text, sizeof normal.text);
      corners_[v].length = uint32_t(p + normal.length - corners_[v].text);
    }
  }

  struct number_text {
    char text[decimal_count::ROOM];
    size_t length;
  };
  struct corner_text {
    char text[2 * decimal_count::ROOM];  // two numbers of at most 20 digits, "//" and room to copy the second
    uint32_t length;
  };
  static constexpr size_t LINE_ROOM = 3 + 3 * (1 + float_texts::ROOM);
  static constexpr size_t FACE_ROOM = 2 + 3 * (1 + sizeof(corner_text::text));
  static constexpr size_t KEPT_NORMALS = 4;

  output_buffer& out_;
  std::string mtl_name_;
  solid_kind kind_ = SPHERES;
  bool started_ = false;
  float_texts texts_;
  decimal_count position_number_, normal_number_;
  normal_lines kept_normals_[KINDS][KEPT_NORMALS];
  size_t oldest_[KINDS] = {};
  std::vector<float> distinct_;
  std::vector<number_text> numbers_;
  std::vector<corner_text> corners_;
};

}  // namespace

export_result export_obj(const vo_source& input, output_buffer& out, const export_options& options) {
  const auto writer = std::make_unique<obj_writer>(out, options.material_library);
  return export_mesh(input, *writer, options);
}

std::string material_name_problem(const std::string& name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const char* what = byte == ' '                 ? "a space"
                       : byte < ' ' || byte == 127 ? "a control character"
                       : byte == '#'               ? "a '#'"
                                                   : nullptr;
    if (what != nullptr) {
      return std::string(
                 "a .obj names its .mtl on its mtllib line, which readers end at a blank, a control "
                 "character or a '#', and the .mtl's name has ") +
             what + ": name OUTPUT without any";
    }
  }
  return "";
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
