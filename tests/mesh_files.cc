// The readers: the GLB container and enough JSON for its accessors, binary STL,
// binary little-endian PLY, and OBJ's v, vn and f lines.
#include "mesh_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <utility>

namespace {

// --- a small JSON reader: enough for a glTF's own JSON ---
struct json {
  // NONE marks a value that is absent; true, false and null all become LITERAL, told apart by
  // their text.
  enum kind_t { NONE, NUMBER, STRING, ARRAY, OBJECT, LITERAL } kind = NONE;
  double number = 0;
  std::string text;
  std::vector<json> items;
  std::map<std::string, json> members;
  // A missing key gives a shared empty value instead of an error, and looking inside that gives it
  // again. A chain such as doc["bufferViews"][0]["byteOffset"] therefore needs no checks on the
  // way: with any link absent its number reads as 0 and its text as "".
  const json& operator[](const std::string& key) const {
    static const json none;
    const auto it = members.find(key);
    return it == members.end() ? none : it->second;
  }
  // Past the end gives the same kind of empty value as a missing key does.
  const json& operator[](size_t i) const {
    static const json none;
    return i < items.size() ? items[i] : none;
  }
  bool has(const std::string& key) const { return members.count(key) != 0; }
};

// Recursive descent over s, which is held by reference and must outlive the parser. A caller has
// to look at failed and at how far at has come, since a failed parse still returns the part it had
// built.
struct json_parser {
  const std::string& s;
  size_t at = 0;
  bool failed = false;

  void space() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t')) ++at;
  }
  // Leaves at just past the value and does not skip the space after it, so whoever calls it does
  // that before looking for a comma, a bracket or the end.
  json value() {
    space();
    json v;
    if (at >= s.size()) {
      failed = true;
      return v;
    }
    const char c = s[at];
    if (c == '{') {
      v.kind = json::OBJECT;
      ++at;
      space();
      // The empty object is taken here because the loop below demands a key each time round. That
      // also refuses a trailing comma: after "," the "}" is read as a value, converts to no number
      // and sets failed.
      if (at < s.size() && s[at] == '}') return ++at, v;
      while (!failed) {
        space();
        const json key = value();
        space();
        // The bounds test comes before s[at++], which both checks the colon and steps over it.
        if (key.kind != json::STRING || at >= s.size() || s[at++] != ':') return failed = true, v;
        // When a key comes twice, the later value replaces the earlier.
        v.members[key.text] = value();
        space();
        if (at < s.size() && s[at] == ',') {
          ++at;
        } else if (at < s.size() && s[at] == '}') {
          return ++at, v;
        } else {
          failed = true;
        }
      }
    } else if (c == '[') {
      v.kind = json::ARRAY;
      ++at;
      space();
      if (at < s.size() && s[at] == ']') return ++at, v;
      while (!failed) {
        v.items.push_back(value());
        space();
        if (at < s.size() && s[at] == ',') {
          ++at;
        } else if (at < s.size() && s[at] == ']') {
          return ++at, v;
        } else {
          failed = true;
        }
      }
    } else if (c == '"') {
      v.kind = json::STRING;
      // The text runs to the next quote and is kept as it stands, with no escapes decoded.
      const size_t end = s.find('"', at + 1);
      if (end == std::string::npos) return failed = true, v;
      v.text = s.substr(at + 1, end - at - 1);
      at = end + 1;
    } else if (c == 't' || c == 'f' || c == 'n') {
      v.kind = json::LITERAL;
      while (at < s.size() && std::isalpha((unsigned char)s[at])) v.text += s[at++];
    } else {
      // Whatever starts no other kind is tried as a number. strtod finds the end itself, and an
      // end equal to the start means nothing was converted, which is how a stray character is
      // caught.
      v.kind = json::NUMBER;
      char* end = nullptr;
      v.number = std::strtod(s.c_str() + at, &end);
      if (end == s.c_str() + at) failed = true;
      at = size_t(end - s.c_str());
    }
    return v;
  }
};

// Copies the bytes because at need not be aligned for a uint32_t. They are taken in the machine's
// own order, so the little-endian files need a little-endian machine, and the caller must have
// checked that at + 4 is within bytes.
uint32_t u32(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// From y up back to the tool's axes: (x, y, z) of the file is (x, -z, y) of the tool.
point3 from_y_up(point3 p) { return {p[0], -p[2], p[1]}; }

// The inverse of from_y_up: the tool's (1, 2, 3) becomes (1, 3, -2) here, and from_y_up gives (1,
// 2, 3) again.
point3 to_y_up(point3 p) { return {p[0], p[2], -p[1]}; }

// A mesh of EXT_mesh_gpu_instancing's node: the mesh placed once for each
// instance, by its TRANSLATION, ROTATION (a unit quaternion x, y, z, w) and
// SCALE, in the file's axes; normals by the inverse transpose, made unit again.
template <typename Elements>
read_mesh instances_of(const read_mesh& unit, const json& attributes, Elements& elements, const json& doc,
                       std::string& problem) {
  // Tightly packed bytes in the order of names: 12 for each TRANSLATION or SCALE, 16 for each
  // ROTATION. An attribute the node lacks leaves its vector empty, and the loop over instances
  // then keeps the default.
  std::vector<char> data[3];
  const char* names[3] = {"TRANSLATION", "ROTATION", "SCALE"};
  size_t count = 0;
  for (int a = 0; a < 3; ++a) {
    if (!attributes.has(names[a])) continue;
    const json& accessor = doc["accessors"][size_t(attributes[names[a]].number)];
    if (accessor["componentType"].number != 5126 || accessor["type"].text != (a == 1 ? "VEC4" : "VEC3"))
      problem = "an instance attribute that is not float VEC3 (VEC4 for ROTATION)";
    const size_t n = elements(accessor, a == 1 ? 4 : 3, 4, data[a]);
    // The count is 0 until an attribute has been read, so the first one sets it and later ones are
    // held to it.
    if (count != 0 && n != count) problem = "instance attributes of different counts";
    count = n;
  }
  read_mesh placed;
  placed.name = unit.name;
  for (size_t i = 0; i < count; ++i) {
    // The defaults place the mesh where it is: no shift, the identity quaternion and a scale of
    // one.
    float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
    if (!data[0].empty()) std::memcpy(t, &data[0][12 * i], 12);
    if (!data[1].empty()) std::memcpy(q, &data[1][16 * i], 16);
    if (!data[2].empty()) std::memcpy(s, &data[2][12 * i], 12);
    // This is the squared length, which has to be within 1e-6 of 1: the matrix below is a pure
    // rotation only for a unit quaternion.
    if (std::fabs(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3] - 1) >
        1e-6)
      problem = "a ROTATION that is not a unit quaternion";
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation matrix of the quaternion. A quarter turn about z, q = (0, 0, 0.7071, 0.7071),
    // gives the rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which take (1, 0, 0) to (0, 1, 0).
    const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    const auto turn = [&](const double* v) {
      point3 out;
      for (int r = 0; r < 3; ++r) out[size_t(r)] = float(m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2]);
      return out;
    };
    // Each instance gets its own copy of the vertices, so its triangles are shifted by those
    // already placed: with a mesh of 4 vertices, the second instance's {0, 1, 2} becomes {4, 5,
    // 6}.
    const uint32_t first = uint32_t(placed.positions.size());
    for (size_t v = 0; v < unit.positions.size(); ++v) {
      // The unit mesh is already in the tool's axes, but the instance attributes are in the
      // file's. The vertex goes back to the file's axes, is placed there, and is turned again when
      // stored.
      const point3 p = to_y_up(unit.positions[v]), n = to_y_up(unit.normals[v]);
      // Scale first, then rotation, then translation, the order glTF defines; any other order
      // would stretch along the wrong axes or move the shift itself.
      const double scaled[3] = {double(p[0]) * s[0], double(p[1]) * s[1], double(p[2]) * s[2]};
      point3 at = turn(scaled);
      for (int k = 0; k < 3; ++k) at[size_t(k)] += t[k];
      // The inverse transpose of a scale along the axes is a division by it, and a rotation is its
      // own, so turn serves for both. With SCALE (2, 1, 1) the normal (0.6, 0.8, 0) becomes (0.3,
      // 0.8, 0), and (0.351, 0.936, 0) once its length of 0.854 is divided out. Each component of
      // SCALE must be nonzero.
      double across[3] = {n[0] / double(s[0]), n[1] / double(s[1]), n[2] / double(s[2])};
      const double length = std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]);
      for (double& c : across) c /= length;
      placed.positions.push_back(from_y_up(at));
      placed.normals.push_back(from_y_up(turn(across)));
    }
    for (const auto& triangle : unit.triangles)
      placed.triangles.push_back({first + triangle[0], first + triangle[1], first + triangle[2]});
  }
  return placed;
}

}  // namespace

// A fault in the container returns at once with no meshes. One found later, in an accessor or a
// mesh, is only noted in problem while reading goes on, so the last one noted is what the caller
// sees.
std::vector<read_mesh> read_glb(const std::string& bytes, std::string& problem) {
  std::vector<read_mesh> meshes;
  // The 20 bytes are the 12-byte header and the length and type of the first chunk; the size is
  // tested first so that each u32 below stays inside the string.
  if (bytes.size() < 20 || u32(bytes, 0) != 0x46546C67 || u32(bytes, 4) != 2)
    return problem = "no GLB header", meshes;
  if (u32(bytes, 8) != bytes.size()) return problem = "the header's length is not the file's", meshes;
  const uint32_t json_length = u32(bytes, 12);
  // The sum is made in 64 bits: in 32, a length of 0xFFFFFFFC plus 20 would wrap to 16 and pass.
  if (u32(bytes, 16) != 0x4E4F534A || json_length % 4 != 0 || 20 + uint64_t(json_length) > bytes.size())
    return problem = "no JSON chunk of a length of 4-byte words", meshes;
  // A named copy, because the parser keeps a reference to it.
  const std::string text = bytes.substr(20, json_length);
  json_parser parser{text};
  const json doc = parser.value();
  parser.space();
  // Success alone is not enough: the parser stops after the first whole value, so at must also
  // have reached the end for the rest of the chunk to be only padding.
  if (parser.failed || parser.at != text.size())
    return problem = "the JSON chunk is not JSON padded with spaces", meshes;
  std::string bin;
  // The sum cannot wrap: it was just held to the file's size, which itself equals a 32-bit length.
  const size_t bin_at = 20 + json_length;
  // A file may end after its JSON chunk; bin then stays empty, and an accessor that asks for data
  // is reported by elements.
  if (bin_at < bytes.size()) {
    if (bin_at + 8 > bytes.size() || u32(bytes, bin_at + 4) != 0x004E4942)
      return problem = "no BIN chunk", meshes;
    const uint32_t bin_length = u32(bytes, bin_at);
    // Equality, not a bound, makes the BIN chunk the last one, with nothing after it.
    if (bin_length % 4 != 0 || bin_at + 8 + uint64_t(bin_length) != bytes.size())
      return problem = "the BIN chunk's length is not what is left of the file, in 4-byte words", meshes;
    bin = bytes.substr(bin_at + 8, bin_length);
    if (doc["buffers"][0]["byteLength"].number != double(bin_length))
      return problem = "the buffer's byteLength is not the BIN chunk's", meshes;
  }
  // The elements of an accessor, as floats (VEC3) or indices (SCALAR).
  const auto elements = [&](const json& accessor, size_t components, size_t size,
                            std::vector<char>& out) -> size_t {
    const json& view = doc["bufferViews"][size_t(accessor["bufferView"].number)];
    const size_t count = size_t(accessor["count"].number);
    // Without a byteStride the elements are packed, so a float VEC3 steps by 3 * 4 = 12 bytes.
    const size_t stride = view.has("byteStride") ? size_t(view["byteStride"].number) : components * size;
    // The accessor's offset counts from its view and the view's from the start of bin; either one
    // reads as 0 when absent.
    const size_t start = size_t(view["byteOffset"].number + accessor["byteOffset"].number);
    const size_t view_end = size_t(view["byteOffset"].number + view["byteLength"].number);
    // The last element needs only its own bytes, not a whole stride: 10 elements of 12 bytes at a
    // stride of 24 end at 9 * 24 + 12 = 228. A count of 0 is tested first, as count - 1 would
    // wrap.
    if (count == 0 || start + (count - 1) * stride + components * size > view_end || view_end > bin.size()) {
      problem = "an accessor reaches past its buffer view";
      return 0;
    }
    if (start % size != 0 || stride % size != 0) problem = "an accessor is not aligned";
    // The gaps of a stride are dropped in the copy, so callers find element i at i times its own
    // size whatever the view's layout.
    out.resize(count * components * size);
    for (size_t i = 0; i < count; ++i)
      std::memcpy(&out[i * components * size], bin.data() + start + i * stride, components * size);
    return count;
  };
  for (const json& node : doc["nodes"].items) {
    const json& mesh = doc["meshes"][size_t(node["mesh"].number)];
    read_mesh read;
    read.name = mesh["name"].text;
    if (node["name"].text != read.name) problem = "a node is not named after its mesh";
    for (const json& primitive : mesh["primitives"].items) {
      const json& position = doc["accessors"][size_t(primitive["attributes"]["POSITION"].number)];
      const json& normal = doc["accessors"][size_t(primitive["attributes"]["NORMAL"].number)];
      const json& index = doc["accessors"][size_t(primitive["indices"].number)];
      if (position["componentType"].number != 5126 || normal["componentType"].number != 5126 ||
          index["componentType"].number != 5125 || primitive["mode"].number != 4)
        problem = "not float positions and normals with uint32 triangle indices";
      const auto target = [&](const json& accessor) {
        return doc["bufferViews"][size_t(accessor["bufferView"].number)]["target"].number;
      };
      if (target(position) != 34962 || target(normal) != 34962 || target(index) != 34963)
        problem = "a vertex view whose target is not 34962 or an index view whose target is not 34963";
      std::vector<char> p, n, i;
      const size_t vertices = elements(position, 3, 4, p);
      if (elements(normal, 3, 4, n) != vertices) problem = "as many normals as positions";
      const size_t indices = elements(index, 1, 4, i);
      // Starting from the infinities lets the first vertex set both bounds.
      point3 low{HUGE_VALF, HUGE_VALF, HUGE_VALF}, high{-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
      // A primitive's indices count from its own first vertex, while read gathers the vertices of
      // all the mesh's primitives in one list.
      const size_t first = read.positions.size();
      for (size_t v = 0; v < vertices; ++v) {
        point3 a, b;
        std::memcpy(a.data(), &p[12 * v], 12);
        std::memcpy(b.data(), &n[12 * v], 12);
        // The bounds are taken before the turn to the tool's axes, because the accessor's min and
        // max describe the data as stored; the turn negates an axis and would swap its two ends.
        for (int k = 0; k < 3; ++k) {
          low[k] = std::min(low[k], a[k]);
          high[k] = std::max(high[k], a[k]);
        }
        read.positions.push_back(from_y_up(a));
        read.normals.push_back(from_y_up(b));
      }
      for (int k = 0; k < 3; ++k) {
        // An exact comparison of doubles, so the JSON must give each bound with digits enough for
        // the float: for the float nearest 0.1 the text "0.1" fails and 0.10000000149011612
        // matches.
        if (position["min"][size_t(k)].number != low[k] || position["max"][size_t(k)].number != high[k])
          problem = "POSITION's min or max is not that of its data";
      }
      if (indices % 3 != 0) problem = "indices not in threes";
      // The bound leaves out an incomplete last triangle: of 7 indices, those at 0 to 5 are read
      // and the last is not.
      for (size_t t = 0; t + 2 < indices; t += 3) {
        std::array<uint32_t, 3> triangle;
        std::memcpy(triangle.data(), &i[4 * t], 12);
        for (uint32_t& corner : triangle) {
          // Compared before the shift, against this primitive's vertices alone. With 4 vertices
          // after an earlier 8, index 3 is accepted and becomes 11.
          if (corner >= vertices) problem = "an index past the vertices";
          corner += uint32_t(first);
        }
        read.triangles.push_back(triangle);
      }
    }
    const json& instancing = node["extensions"]["EXT_mesh_gpu_instancing"]["attributes"];
    // A node without the extension gives the empty value, whose kind is NONE, and keeps its mesh
    // as read.
    if (instancing.kind == json::OBJECT) read = instances_of(read, instancing, elements, doc, problem);
    meshes.push_back(read);
  }
  return meshes;
}

read_mesh read_stl(const std::string& bytes, std::string& problem) {
  read_mesh mesh;
  // A file that opens with "solid" is taken for the text form of STL and refused.
  if (bytes.size() < 84 || bytes.compare(0, 5, "solid") == 0) return problem = "no binary STL header", mesh;
  const uint32_t count = u32(bytes, 80);
  // An 80-byte header, the 4-byte count, then 50 bytes a facet: 2 facets make 184 bytes. The
  // product is in 64 bits so that a large count cannot wrap round to the file's size.
  if (84 + 50 * uint64_t(count) != bytes.size()) return problem = "the facet count is not the file's", mesh;
  for (uint32_t f = 0; f < count; ++f) {
    float v[12];
    // Twelve floats: the normal, then three corners, which is why c below runs from 1. The facet's
    // last 2 bytes are not read. Records 50 bytes apart are not all aligned for floats, hence the
    // copy.
    std::memcpy(v, bytes.data() + 84 + 50 * size_t(f), sizeof v);
    mesh.facet_normals.push_back({v[0], v[1], v[2]});
    // No corner is shared, so facet f has the vertices 3f, 3f + 1 and 3f + 2; the tests find a
    // facet's corners by that rule.
    const uint32_t first = uint32_t(mesh.positions.size());
    for (int c = 1; c <= 3; ++c) {
      mesh.positions.push_back({v[3 * c], v[3 * c + 1], v[3 * c + 2]});
      mesh.normals.push_back({v[0], v[1], v[2]});
    }
    mesh.triangles.push_back({first, first + 1, first + 2});
  }
  return mesh;
}

read_mesh read_ply(const std::string& bytes, std::string& problem) {
  read_mesh mesh;
  const size_t end = bytes.find("end_header\n");
  if (bytes.compare(0, 4, "ply\n") != 0 || end == std::string::npos) return problem = "no PLY header", mesh;
  std::istringstream header(bytes.substr(0, end));
  size_t vertices = 0, faces = 0;
  // properties points at the list of the element being described, and is null until a vertex or
  // face element has been seen.
  std::string vertex_properties, face_properties, format, *properties = nullptr;
  for (std::string line; std::getline(header, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "format") {
      std::getline(words, format);
    } else if (word == "element") {
      std::string name;
      words >> name;
      if (name == "vertex") words >> vertices, properties = &vertex_properties;
      if (name == "face") words >> faces, properties = &face_properties;
    } else if (word == "property" && properties != nullptr) {
      std::string rest;
      // getline keeps the space after the word, so "property float x" adds " float x;". The
      // strings compared below, and the format's, begin with a space for that reason.
      std::getline(words, rest);
      *properties += rest + ";";
    }
  }
  if (format != " binary_little_endian 1.0") problem = "not binary little-endian PLY";
  // Only this exact layout is read, and the fixed sizes below rest on it: six floats and three
  // colour bytes are 27 bytes a vertex, a count byte and three indices 13 a face.
  if (vertex_properties !=
          " float x; float y; float z; float nx; float ny; float nz; uchar red; uchar green; uchar blue;" ||
      face_properties != " list uchar uint vertex_indices;")
    return problem = "not the vertex and face properties expected: " + vertex_properties + face_properties,
           mesh;
  // 11 is the length of "end_header\n"; the binary data starts right after it.
  size_t at = end + 11;
  // 4 vertices and 2 faces must leave exactly 108 + 26 = 134 bytes, so the loops below cannot run
  // past the end.
  if (at + 27 * vertices + 13 * faces != bytes.size())
    return problem = "the counts are not the file's size", mesh;
  for (size_t v = 0; v < vertices; ++v, at += 27) {
    float f[6];
    std::memcpy(f, bytes.data() + at, sizeof f);
    mesh.positions.push_back({f[0], f[1], f[2]});
    mesh.normals.push_back({f[3], f[4], f[5]});
  }
  for (size_t t = 0; t < faces; ++t, at += 13) {
    // The first byte is the list's own count; the indices follow it, unaligned.
    if (bytes[at] != 3) problem = "a face that is not a triangle";
    std::array<uint32_t, 3> triangle;
    std::memcpy(triangle.data(), bytes.data() + at + 1, 12);
    for (uint32_t corner : triangle) {
      if (corner >= vertices) problem = "an index past the vertices";
    }
    mesh.triangles.push_back(triangle);
  }
  return mesh;
}

namespace {

// The numbers of an OBJ corner "v//vn", from 0; false for any other corner or a
// number past the lines read so far.
bool corner_numbers(const std::string& corner, size_t positions, size_t normals, uint32_t& v, uint32_t& n) {
  unsigned long p = 0, q = 0;
  char end = 0;
  // The %c is there to fail: "5//2" converts two values, "5//2x" three and "5/1/2" only one. Zero
  // is refused because OBJ counts from 1 and the subtraction below would wrap.
  if (std::sscanf(corner.c_str(), "%lu//%lu%c", &p, &q, &end) != 2 || p == 0 || q == 0 || p > positions ||
      q > normals)
    return false;
  v = uint32_t(p - 1);
  n = uint32_t(q - 1);
  return true;
}

// Each line of an OBJ's v, vn and f lines, the faces as triangles of v//vn
// corners; calls on_object for "o" lines and on_face for each triangle.
template <typename Object, typename Face>
bool read_obj_lines(const std::string& text, std::string& problem, std::vector<point3>& positions,
                    std::vector<point3>& normals, Object on_object, Face on_face) {
  // Lines of other kinds, such as comments, mtllib and usemtl, are passed over. A false return
  // means problem has been set and reading stopped there, with what was gathered so far left in
  // place.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "o") {
      std::string name;
      words >> name;
      on_object(name);
    } else if (kind == "v" || kind == "vn") {
      point3 p;
      words >> p[0] >> p[1] >> p[2];
      (kind == "v" ? positions : normals).push_back(from_y_up(p));
    } else if (kind == "f") {
      std::array<uint32_t, 3> v, n;
      int corners = 0;
      for (std::string corner; words >> corner; ++corners) {
        // The count is tested before the call, so a fourth corner is refused before it could index
        // past v and n.
        if (corners == 3 ||
            !corner_numbers(corner, positions.size(), normals.size(), v[size_t(corners)], n[size_t(corners)]))
          return problem = "not a triangle of v//vn corners: " + line, false;
      }
      if (corners != 3) return problem = "not a triangle: " + line, false;
      // on_face answers false to refuse a face, which both callers do when no "o" line has come
      // yet.
      if (!on_face(v, n)) return problem = "a face before any object", false;
    }
  }
  return true;
}

}  // namespace

std::vector<read_mesh> read_obj(const std::string& text, std::string& problem) {
  std::vector<read_mesh> meshes;
  std::vector<point3> positions, normals;
  // OBJ numbers positions and normals apart and through the whole file, while a read_mesh has one
  // index for both, so each pair in use becomes a vertex.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> vertex_of;  // of the object's position and normal numbers
  read_obj_lines(
      text, problem, positions, normals,
      [&](const std::string& name) {
        meshes.emplace_back();
        meshes.back().name = name;
        // The stored indices belong to the mesh just finished; kept, they would point into the
        // wrong list.
        vertex_of.clear();
      },
      [&](const std::array<uint32_t, 3>& v, const std::array<uint32_t, 3>& n) {
        if (meshes.empty()) return false;
        // A vertex of the mesh for each pair of position and normal, in the order first used.
        read_mesh& mesh = meshes.back();
        std::array<uint32_t, 3> triangle;
        for (size_t c = 0; c < 3; ++c) {
          // emplace offers the next free index and keeps an older entry if there is one. The
          // result equals the size only for a new pair, as older indices are all smaller: the
          // first pair gets 0 and is stored, and when it returns it finds 0 with the size at 1.
          const auto it =
              vertex_of.emplace(std::make_pair(v[c], n[c]), uint32_t(mesh.positions.size())).first;
          if (it->second == mesh.positions.size()) {
            mesh.positions.push_back(positions[v[c]]);
            mesh.normals.push_back(normals[n[c]]);
          }
          triangle[c] = it->second;
        }
        mesh.triangles.push_back(triangle);
        return true;
      });
  return meshes;
}

// Solids come from shared "v" numbers alone: "o" lines do not part them, nor do differing normals
// at a corner.
std::vector<solid_shape> obj_solids(const std::string& text, std::string& problem) {
  std::vector<point3> positions, normals;
  std::vector<std::array<uint32_t, 3>> faces, face_normals;
  bool in_object = false;
  read_obj_lines(
      text, problem, positions, normals, [&](const std::string&) { in_object = true; },
      [&](const std::array<uint32_t, 3>& v, const std::array<uint32_t, 3>& n) {
        faces.push_back(v);
        face_normals.push_back(n);
        return in_object;
      });
  // The triangles joined by their position numbers: a union of each triangle's corners.
  std::vector<uint32_t> parent(positions.size());
  // At first each position is a set of its own, the root of itself.
  for (uint32_t i = 0; i < parent.size(); ++i) parent[i] = i;
  // Follows the parents up to the one that is its own, shortening the path on the way so that
  // later look-ups stay quick.
  const auto root = [&](uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (const auto& f : faces) {
    // Faces {0, 1, 2} and {2, 3, 4} share number 2: the first hangs 1 and 2 under 0, the second
    // finds the root of 2 to be 0 and hangs 3 and 4 there, so all five are one solid.
    parent[root(f[1])] = root(f[0]);
    parent[root(f[2])] = root(f[0]);
  }
  std::vector<solid_shape> solids;
  std::map<uint32_t, size_t> solid_of;  // of a root
  // For each solid, the file's position numbers against the solid's own.
  std::vector<std::map<uint32_t, uint32_t>> local;
  for (size_t t = 0; t < faces.size(); ++t) {
    // Roots are final only after every face has been joined, hence a second pass. Solids are
    // numbered in the order of their first triangles.
    const auto it = solid_of.emplace(root(faces[t][0]), solids.size()).first;
    if (it->second == solids.size()) {
      solids.emplace_back();
      local.emplace_back();
    }
    solid_shape& solid = solids[it->second];
    std::array<uint32_t, 3> triangle;
    std::array<point3, 3> corner_normals;
    for (size_t c = 0; c < 3; ++c) {
      const auto number = local[it->second].emplace(faces[t][c], uint32_t(solid.positions.size())).first;
      // Keyed by number, not by value: two "v" lines at one place remain two positions, which lets
      // a test notice a position written twice.
      if (number->second == solid.positions.size()) solid.positions.push_back(positions[faces[t][c]]);
      triangle[c] = number->second;
      corner_normals[c] = normals[face_normals[t][c]];
    }
    solid.triangles.push_back(triangle);
    solid.corner_normals.push_back(corner_normals);
  }
  return solids;
}

namespace {

// The runs of triangles over vertices of their own, in order: a new run starts
// at a triangle whose vertices all come after those of the runs before.
std::vector<std::pair<size_t, size_t>> index_runs(const read_mesh& mesh) {
  std::vector<std::pair<size_t, size_t>> runs;  // first triangle, end
  // Below any index, so the first triangle always opens a run and runs.back() exists. Triangles
  // {0, 1, 2}, {2, 1, 3}, {4, 5, 6} give the runs (0, 2) and (2, 3): 1 is not above 2, but 4 is
  // above 3.
  int64_t highest = -1;
  for (size_t t = 0; t < mesh.triangles.size(); ++t) {
    const auto& triangle = mesh.triangles[t];
    if (int64_t(std::min(triangle[0], std::min(triangle[1], triangle[2]))) > highest) runs.push_back({t, t});
    ++runs.back().second;
    for (uint32_t c : triangle) highest = std::max<int64_t>(highest, c);
  }
  return runs;
}

// ids maps a position to its index in solid and must be the map used for that solid's earlier
// runs: through it a cap's rim meets the rim of the side. Positions match by exact float value,
// with no tolerance.
void add_run(const read_mesh& mesh, std::pair<size_t, size_t> run, solid_shape& solid,
             std::map<point3, uint32_t>& ids) {
  for (size_t t = run.first; t < run.second; ++t) {
    std::array<uint32_t, 3> welded;
    std::array<point3, 3> normals;
    for (size_t c = 0; c < 3; ++c) {
      const point3& p = mesh.positions[mesh.triangles[t][c]];
      const auto it = ids.emplace(p, uint32_t(solid.positions.size())).first;
      if (it->second == solid.positions.size()) solid.positions.push_back(p);
      welded[c] = it->second;
      // Welding joins vertices whose normals differ, so the normals are kept for each triangle's
      // corner instead of each position.
      normals[c] = mesh.normals[mesh.triangles[t][c]];
    }
    solid.triangles.push_back(welded);
    solid.corner_normals.push_back(normals);
  }
}

}  // namespace

std::vector<solid_shape> solids_of(const read_mesh& mesh) {
  std::vector<solid_shape> solids;
  std::map<point3, uint32_t> ids;
  bool open = false;  // the last solid is still gathering runs
  for (const auto& run : index_runs(mesh)) {
    // A run of one or two triangles is a solid by itself, even while another is still open, and
    // ends that one. A run can be gathered into a larger solid only if it has three triangles or
    // more.
    const bool plate = run.second - run.first <= 2;
    if (!open || plate) {
      solids.emplace_back();
      // The indices in ids refer to the solid before this one.
      ids.clear();
    }
    add_run(mesh, run, solids.back(), ids);
    // Tested after each run: a frustum's side leaves both rims open and its first cap one of them;
    // the second cap closes it, and the next run starts a new solid.
    open = !plate && !is_closed(solids.back());
  }
  return solids;
}

// Neighbours wound the same way cross their shared edge in opposite directions, so a tetrahedron's
// 4 triangles give 12 directed edges in 6 pairs. A count of 2 shows a flipped neighbour or an edge
// shared by too many.
bool is_closed(const solid_shape& solid) {
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (const auto& t : solid.triangles) {
    for (int i = 0; i < 3; ++i) ++edges[{t[size_t(i)], t[size_t((i + 1) % 3)]}];
  }
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  // A solid without triangles does not count as closed.
  return !edges.empty();
}

// Adds up a . (b x c), six times the signed volume of the tetrahedron from the origin to each
// triangle. For a closed solid the choice of origin cancels out, and the sum is positive when
// triangles wind counterclockwise seen from outside. The tetrahedron of the origin and the three
// unit points gets 1 from its slanted face and 0 from the others, so 1/6.
double signed_volume(const solid_shape& solid) {
  double six_volumes = 0;
  for (const auto& t : solid.triangles) {
    const point3 &a = solid.positions[t[0]], &b = solid.positions[t[1]], &c = solid.positions[t[2]];
    six_volumes += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                   double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                   double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
  }
  return six_volumes / 6;
}

// Outward here means the side the triangle's own winding faces; whether the winding itself points
// out of the solid is what signed_volume's sign tells. A solid without triangles passes.
bool normals_face_out(const solid_shape& solid) {
  for (size_t i = 0; i < solid.triangles.size(); ++i) {
    const auto& t = solid.triangles[i];
    const point3 &a = solid.positions[t[0]], &b = solid.positions[t[1]], &c = solid.positions[t[2]];
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    // The cross product of two edges, left unscaled because only the sign of its dot product with
    // a normal is used.
    const double face[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (const point3& n : solid.corner_normals[i]) {
      const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
      if (std::fabs(length - 1) > 1e-5) return false;
      // Zero is refused too, which catches a normal lying in the triangle's plane and a triangle
      // of no area.
      if (face[0] * n[0] + face[1] * n[1] + face[2] * n[2] <= 0) return false;
    }
  }
  return true;
}
