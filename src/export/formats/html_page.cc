// The viewer page (.html): one file that opens from disk in a browser with no
// network. The viewer's own page, style and script (src/export/formats/viewer/, built
// in) stand around the solids as 32-bit floats in base64, in script elements
// the browser does not run: a sphere as its centre and radius, a cone as its
// two ends and their radii, a plate as four corners (a triangle's last one
// twice). The solids come in chunks of one kind as they fill, in the order of
// the file (one meshing thread, so that the page's bytes are the same on every
// run), and the page is written in one pass with memory flat; after them, a
// JSON element holds the counts, the bounds, the colours and the answers the
// input's header echoes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export/files/file_name.h"
#include "export/formats/embedded_file.h"
#include "export/formats/mesh_outputs.h"
#include "export/mesh/mesh_export.h"

namespace {

// A multiple of 3, so that every chunk but a kind's last encodes without padding.
constexpr size_t CHUNK_SOLIDS = 12288;
constexpr size_t FLOATS[KINDS] = {4, 8, 12};

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_base64(std::string& to, const unsigned char* bytes, size_t n) {
  const size_t start = to.size();
  to.resize(start + (n + 2) / 3 * 4);
  char* at = &to[start];
  size_t i = 0;
  for (; i + 3 <= n; i += 3, at += 4) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    at[0] = BASE64[v >> 18];
    at[1] = BASE64[v >> 12 & 63];
    at[2] = BASE64[v >> 6 & 63];
    at[3] = BASE64[v & 63];
  }
  if (i < n) {
    const uint32_t v = uint32_t(bytes[i]) << 16 | (i + 1 < n ? uint32_t(bytes[i + 1]) << 8 : 0);
    at[0] = BASE64[v >> 18];
    at[1] = BASE64[v >> 12 & 63];
    at[2] = i + 1 < n ? BASE64[v >> 6 & 63] : '=';
    at[3] = '=';
  }
}

// The length of the UTF-8 sequence at text[at] and its code point, or 0 where
// the bytes there are no well-formed sequence (overlong, a surrogate, past
// U+10FFFF or cut short).
size_t utf8_sequence(std::string_view text, size_t at, uint32_t& code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  code = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[at + i]);
    if ((c & 0xc0) != 0x80) return 0;
    code = code << 6 | (c & 0x3f);
  }
  const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) return 0;
  return length;
}

void append_escaped(std::string& json, uint32_t unit) {
  char escaped[12];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(unit));
  json += escaped;
}

// text, taken as UTF-8 with each byte of no well-formed sequence read as U+FFFD,
// as a JSON string of ASCII only that may stand inside a script element: no "</"
// nor "<!--" can come of it.
std::string json_string(std::string_view text) {
  std::string json = "\"";
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      uint32_t code = 0xfffd;
      const size_t length = utf8_sequence(text, at, code);
      at += length == 0 ? 1 : length;
      if (code >= 0x10000) {
        append_escaped(json, 0xd800 + ((code - 0x10000) >> 10));
        append_escaped(json, 0xdc00 + ((code - 0x10000) & 0x3ff));
      } else {
        append_escaped(json, length == 0 ? 0xfffd : code);
      }
      continue;
    }
    ++at;
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (u < 0x20 || u == 0x7f || c == '<' || c == '>' || c == '&') {
      append_escaped(json, u);
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// text as the content of an HTML element: markup and control characters
// escaped, so that a title of any bytes cannot end its element. Bytes of no
// well-formed UTF-8 sequence become U+FFFD.
std::string html_text(std::string_view text) {
  std::string html;
  for (size_t at = 0; at < text.size();) {
    const unsigned char u = static_cast<unsigned char>(text[at]);
    uint32_t code = 0;
    if (u >= 0x80) {
      const size_t length = utf8_sequence(text, at, code);
      html += length == 0 ? "\xef\xbf\xbd" : std::string(text.substr(at, length));
      at += length == 0 ? 1 : length;
      continue;
    }
    ++at;
    if (u < 0x20 || u == 0x7f) {
      html += "\xef\xbf\xbd";
    } else if (u == '<') {
      html += "&lt;";
    } else if (u == '>') {
      html += "&gt;";
    } else if (u == '&') {
      html += "&amp;";
    } else {
      html += char(u);
    }
  }
  return html;
}

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The answers a "sphere.vo" echoes in its header, as [name, value] pairs: the
// "NAME = VALUE" lines after "INPUT VALUES:", up to the header's end, from the
// head the reading kept. Only whole lines: the head may end inside one.
std::string header_answers(const vo_source& input) {
  const std::string& head = input.head();
  std::string json = "[";
  bool answers = false;
  size_t line_start = 0;
  while (line_start < head.size()) {
    const size_t line_end = head.find('\n', line_start);
    if (line_end == std::string::npos) break;
    std::string_view line(head.data() + line_start, line_end - line_start);
    line_start = line_end + 1;
    if (line.find("*/") != std::string_view::npos) break;
    const size_t text = line.find_first_not_of("; \t");
    if (text == std::string_view::npos) continue;
    line.remove_prefix(text);
    if (line.compare(0, 13, "INPUT VALUES:") == 0) {
      answers = true;
      continue;
    }
    const size_t equals = line.find(" = ");
    if (!answers || equals == std::string_view::npos) continue;
    json += json.size() > 1 ? ",[" : "[";
    json +=
        json_string(trimmed(line.substr(0, equals))) + "," + json_string(trimmed(line.substr(equals + 3)));
    json += "]";
  }
  return json + "]";
}

class page_writer : public mesh_writer {
 public:
  page_writer(output_buffer& out, double scale) : out_(out), scale_(scale) {
    for (kind_data& kind : kinds_) {
      kind.floats.reserve(CHUNK_SOLIDS * FLOATS[&kind - kinds_]);
      for (int i = 0; i < 3; ++i) {
        kind.low[i] = HUGE_VAL;
        kind.high[i] = -HUGE_VAL;
      }
    }
  }

  void begin(const mesh_totals&) override {}
  void solid(solid_kind, const solid_mesh&) override {}  // every solid is taken

  bool take(const sphere_record& s, bool) override {
    kind_data& kind = kinds_[SPHERES];
    add_point(kind, s.centre, s.radius);
    add_number(kind, s.radius);
    full(SPHERES);
    return true;
  }
  bool take(const cone_record& c, bool) override {
    kind_data& kind = kinds_[CONES];
    add_point(kind, c.base, c.base_radius);
    add_number(kind, c.base_radius);
    add_point(kind, c.apex, c.apex_radius);
    add_number(kind, c.apex_radius);
    full(CONES);
    return true;
  }
  bool take(const plate_outline& p, bool) override {
    kind_data& kind = kinds_[POLYGONS];
    for (size_t i = 0; i < 4; ++i) add_point(kind, p.corner[i < p.size() ? i : p.size() - 1], 0);
    full(POLYGONS);
    return true;
  }

  void finish() override {
    for (int k = 0; k < KINDS; ++k) write_chunk(solid_kind(k));
  }

  // The JSON element of what the page shows, after every chunk.
  std::string shape_json(const std::string& name, const std::string& page, const std::string& answers,
                         int resolution) const {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::string counts, colours;
    for (int k = 0; k < KINDS; ++k) {
      for (int i = 0; i < 3; ++i) {
        low[i] = std::min(low[i], kinds_[k].low[i]);
        high[i] = std::max(high[i], kinds_[k].high[i]);
      }
      char text[160];
      std::snprintf(text, sizeof text, "%s\"%s\":%llu", k ? "," : "", KIND_NAMES[k],
                    (unsigned long long)kinds_[k].solids);
      counts += text;
      std::snprintf(text, sizeof text, "%s[%.2f,%.2f,%.2f]", k ? "," : "", KIND_COLOURS[k][0],
                    KIND_COLOURS[k][1], KIND_COLOURS[k][2]);
      colours += text;
    }
    std::string json = "{\"name\":" + json_string(name) + ",\"page\":" + json_string(page) + ",\"counts\":{" +
                       counts + "},\"colours\":[" + colours +
                       "],\"resolution\":" + std::to_string(resolution) + ",\"answers\":" + answers;
    if (low[0] <= high[0]) {
      char bounds[200];
      std::snprintf(bounds, sizeof bounds, ",\"bounds\":[[%.9g,%.9g,%.9g],[%.9g,%.9g,%.9g]]", low[0], low[1],
                    low[2], high[0], high[1], high[2]);
      json += bounds;
    }
    return json + "}";
  }

 private:
  struct kind_data {
    std::vector<float> floats;
    uint64_t solids = 0;
    double low[3], high[3];  // of every point, widened by its radius
    std::string text;        // a chunk's element
  };

  void add_number(kind_data& kind, double value) {
    const float f = float(value * scale_);
    if (!std::isfinite(f)) throw mesh_error("a coordinate is too large for the page's 32-bit floats");
    kind.floats.push_back(f);
  }
  void add_point(kind_data& kind, vec3 p, double radius) {
    const double at[3] = {p.x * scale_, p.y * scale_, p.z * scale_}, r = radius * scale_;
    // std::min and std::max keep the bound they had between -0 and +0, on every
    // machine; std::fmin's and std::fmax's choice there is the C library's own.
    for (int i = 0; i < 3; ++i) {
      kind.low[i] = std::min(kind.low[i], at[i] - r);
      kind.high[i] = std::max(kind.high[i], at[i] + r);
    }
    add_number(kind, p.x);
    add_number(kind, p.y);
    add_number(kind, p.z);
  }
  void full(solid_kind k) {
    ++kinds_[k].solids;
    if (kinds_[k].floats.size() == CHUNK_SOLIDS * FLOATS[k]) write_chunk(k);
  }

  void write_chunk(solid_kind k) {
    kind_data& kind = kinds_[k];
    if (kind.floats.empty()) return;
    kind.text = "<script type=\"application/x-orbiform\" data-kind=\"";
    kind.text += KIND_NAMES[k];
    kind.text += "\">";
    append_base64(kind.text, reinterpret_cast<const unsigned char*>(kind.floats.data()),
                  kind.floats.size() * sizeof(float));
    kind.text += "</script>\n";
    kind.floats.clear();
    out_.put(kind.text);
  }

  output_buffer& out_;
  const double scale_;
  kind_data kinds_[KINDS];
};

// The page's text from start to the next marker, which it replaces by with.
struct page_text {
  std::string_view rest;
  void put_to(output_buffer& out, std::string_view marker, std::string_view with) {
    const size_t at = rest.find(marker);
    if (at == std::string_view::npos)
      throw mesh_error("the built-in viewer page lacks " + std::string(marker));
    out.put(rest.substr(0, at));
    out.put(with);
    rest.remove_prefix(at + marker.size());
  }
};

}  // namespace

export_result export_html(const vo_source& input, output_buffer& out, const export_options& options) {
  require_little_endian();
  const std::string style = "<style>\n" + std::string(VIEWER_CSS.text()) + "</style>";
  const std::string script = "<script>\n" + std::string(VIEWER_JS.text()) + "</script>";
  page_text page{VIEWER_HTML.text()};
  // The page is named as its file is: its title and its saved pictures.
  std::string page_name = file_name(options.output_name, "shape.html");
  if (const size_t dot = page_name.rfind('.'); dot != std::string::npos && dot > 0) page_name.resize(dot);
  page.put_to(out, "<title>orbiform</title>", "<title>" + html_text(page_name) + " - orbiform</title>");
  page.put_to(out, "<link rel=\"stylesheet\" href=\"viewer.css\">", style);
  page.put_to(out, "<!--orbiform:data-->", "");
  page_writer writer(out, options.scale);
  export_result result = export_mesh(input, writer, options);
  out.put("<script type=\"application/json\" id=\"orbiform-shape\">");
  out.put(writer.shape_json(file_name(input.name(), "standard input"), page_name, header_answers(input),
                            options.resolution));
  out.put("</script>");
  page.put_to(out, "<script src=\"viewer.js\"></script>", script);
  out.put(page.rest);
  // The summary's solids and merged duplicates, without the mesh's vertices and
  // faces, which the page leaves to the browser.
  const size_t open = result.summary.find('(');
  if (open != std::string::npos && result.summary.back() == ')')
    result.summary = result.summary.substr(open + 1, result.summary.size() - open - 2);
  return result;
}
