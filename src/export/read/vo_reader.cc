// A strict reader of both dialects of "sphere.vo", one line at a time, each line
// split into words in place.
#include "export/read/vo_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "export/read/decimal_text.h"
#include "export/read/line_source.h"
#include "export/read/totals_lines.h"

namespace {

const char CUT_SHORT[] = "the file ends without its totals: the run that wrote it was cut short";

// The words of a line, as the C locale's isspace separates them. A line of more
// words than any record has is marked by count alone.
struct line_words {
  static constexpr size_t MOST = 16;
  std::string_view word[MOST];
  size_t count = 0;

  explicit line_words(std::string_view line) {
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
      while (p != end && is_space(*p)) ++p;
      if (p == end) return;
      const char* const start = p;
      while (p != end && !is_space(*p)) ++p;
      if (count < MOST) word[count] = std::string_view(start, size_t(p - start));
      ++count;
    }
  }

  static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  // Whether the words are the pattern, where "#" stands for any word (a number).
  bool match(std::initializer_list<std::string_view> pattern) const {
    if (count != pattern.size()) return false;
    size_t i = 0;
    for (std::string_view expected : pattern) {
      if (expected != "#" && word[i] != expected) return false;
      ++i;
    }
    return true;
  }
};

// The lines as orbiform writes them, read in one walk over their bytes, eight at
// a time: words between runs of spaces, numbers of at most seven digits on
// either side of a decimal point. A line in any other form (tabs, exponents, a
// malformed record) is left to line_words and parse_decimal, which accept every
// such line with the same values, so this walk changes only the speed. It reads
// up to line_source::SLACK bytes past a line's end, and never decides on them.
// The texts of the points and numbers read lately, with their values: the tool
// writes each point again for every record that meets it (a cone's ends are the
// spheres before it), and one radius for a whole shape, in the same bytes. A
// point's text of 17 to 24 bytes is found by its first 16, a number's of up to 7
// by the 8 from its start (the text and what follows it: a radius is kept once
// for each place in a record). Equal bytes are equal values, so this changes
// only the speed.
struct recent_texts {
  static constexpr int BITS = 6;
  struct point_text {
    uint64_t window[3] = {};  // the text, and zeros after it
    uint64_t last_word = 0;   // the bytes of the third word that are the text's
    size_t length = 0;        // 0: none
    vec3 value{};
  };
  struct number_text {
    uint64_t window = 0;
    size_t length = 0;
    double value = 0;
  };
  point_text points[1 << BITS];
  number_text numbers[1 << BITS];
};

class record_scan {
 public:
  // Without recent texts, for lines of words alone.
  explicit record_scan(std::string_view line, recent_texts* recent = nullptr)
      : p_(line.data()), end_(line.data() + line.size()), recent_(recent) {}

  // The literal text, ended by a space or the end of the line: compared eight
  // bytes at a time.
  template <size_t N>
  [[gnu::always_inline]] bool word(const char (&text)[N]) {
    return bytes(text) && (p_ == end_ || *p_ == ' ');
  }
  // The exact bytes of text, spaces included, as the tool writes them between a
  // record's numbers; false, and nothing taken, for any other spelling.
  template <size_t N>
  [[gnu::always_inline]] bool bytes(const char (&text)[N]) {
    constexpr size_t size = N - 1;
    static_assert(size <= 16, "a record's words are short");
    if (size_t(end_ - p_) < size) return false;
    uint64_t differ = (load(p_) ^ literal_word(text, 0)) & first_bytes(size);
    if constexpr (size > 8) differ |= (load(p_ + 8) ^ literal_word(text, 8)) & first_bytes(size - 8);
    if (differ != 0) return false;
    p_ += size;
    return true;
  }
  // One or more spaces.
  [[gnu::always_inline]] bool spaces() {
    const uint64_t others = load(p_) ^ 0x2020202020202020u;  // a space becomes 0
    if (others == 0) return many_spaces();
    const int count = __builtin_ctzll(others) / 8;
    p_ += count;
    return count != 0 && p_ <= end_;
  }
  // A number: the tool's "%.3f" text of at most seven bytes read from one load,
  // any other through number_walk.
  bool number(double& value) {
    const uint64_t bytes = load(p_);
    const uint64_t low = 0x7F7F7F7F7F7F7F7Fu, others = bytes ^ 0x2020202020202020u;
    const uint64_t space = ~(((others & low) + low) | others | low);  // the high bit of each space
    const ptrdiff_t rest = end_ - p_;
    const int size = int(std::min<ptrdiff_t>(space == 0 ? 8 : __builtin_ctzll(space) / 8, rest));
    const bool negative = (bytes & 0xFF) == '-';
    const int whole = size - int(negative) - 4;  // digits before the point
    if (size == 8 || whole < 1) return number_walk(value);
    const uint64_t unsigned_bytes = bytes >> (8 * int(negative));
    if (((unsigned_bytes >> (8 * whole)) & 0xFF) != '.') return number_walk(value);
    // The digits without the point, the whole part's first.
    const uint64_t digits = (unsigned_bytes & ((uint64_t(1) << (8 * whole)) - 1)) |
                            ((unsigned_bytes >> (8 * (whole + 1))) & 0xFFFFFF) << (8 * whole);
    const int count = whole + 3;
    const uint64_t values = digits ^ (0x3030303030303030u & first_bytes(size_t(count)));
    if ((((values + 0x7676767676767676u) | values) & 0x8080808080808080u) != 0) return number_walk(value);
    const double magnitude = double(value_of_digits(values, count)) / 1000;
    value = negative ? -magnitude : magnitude;
    p_ += size;
    return true;
  }
  bool number_walk(double& value) {
    const char* p = p_;
    const bool negative = *p == '-';
    if (negative) ++p;
    const int whole = leading_digits(p);
    if (whole == 0 || whole == 8 || p[whole] != '.') return false;
    const char* const fraction_start = p + whole + 1;
    uint64_t digits = digits_value(p, whole);
    int fraction;
    const char* after;
    // Three decimals, as orbiform writes them, without a second count.
    if (unsigned(fraction_start[0] - '0') < 10 && unsigned(fraction_start[1] - '0') < 10 &&
        unsigned(fraction_start[2] - '0') < 10 && unsigned(fraction_start[3] - '0') >= 10) {
      fraction = 3;
      digits = digits * 1000 + unsigned(fraction_start[0] - '0') * 100 +
               unsigned(fraction_start[1] - '0') * 10 + unsigned(fraction_start[2] - '0');
    } else {
      fraction = leading_digits(fraction_start);
      if (fraction == 0 || fraction == 8) return false;
      digits = digits * POWERS_OF_TEN_INT[fraction] + digits_value(fraction_start, fraction);
    }
    after = fraction_start + fraction;
    if (after > end_ || (after != end_ && *after != ' ')) return false;
    const double magnitude = double(digits) / POWERS_OF_TEN[fraction];
    value = negative ? -magnitude : magnitude;
    p_ = after;
    return true;
  }
  [[gnu::always_inline]] bool point(vec3& v) {
    const uint64_t window[3] = {load(p_), load(p_ + 8), load(p_ + 16)};
    recent_texts::point_text& kept =
        recent_->points[((window[0] ^ window[1] * 0x9E3779B97F4A7C15u) * 0x94D049BB133111EBu) >>
                        (64 - recent_texts::BITS)];
    if (((kept.window[0] ^ window[0]) | (kept.window[1] ^ window[1]) |
         ((kept.window[2] ^ window[2]) & kept.last_word)) == 0 &&
        kept.length != 0 && ends_word_at(kept.length)) {
      v = kept.value;
      p_ += kept.length;
      return true;
    }
    const char* const start = p_;
    if (!(number(v.x) && spaces() && number(v.y) && spaces() && number(v.z))) return false;
    const size_t length = size_t(p_ - start);
    if (length > 16 && length <= sizeof window) {
      const uint64_t last_word = ~uint64_t(0) >> (8 * (sizeof window - length));
      kept = {{window[0], window[1], window[2] & last_word}, last_word, length, v};
    }
    return true;
  }
  // A number that the tool writes again and again: a radius.
  [[gnu::always_inline]] bool repeated_number(double& value) {
    const uint64_t window = load(p_);
    recent_texts::number_text& kept =
        recent_->numbers[(window * 0x9E3779B97F4A7C15u) >> (64 - recent_texts::BITS)];
    if (kept.window == window && kept.length != 0 && ends_word_at(kept.length)) {
      value = kept.value;
      p_ += kept.length;
      return true;
    }
    const char* const start = p_;
    if (!number(value)) return false;
    const size_t length = size_t(p_ - start);
    if (length < sizeof window) kept = {window, length, value};
    return true;
  }
  bool at_end() {
    while (p_ < end_ && *p_ == ' ') ++p_;
    return p_ == end_;
  }

 private:
  // Eight bytes, the first the lowest, on a machine of either byte order.
  static uint64_t load(const char* p) {
    uint64_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) bytes = __builtin_bswap64(bytes);
    return bytes;
  }
  // The bytes of text from at, up to eight, as load() would give them.
  template <size_t N>
  static constexpr uint64_t literal_word(const char (&text)[N], size_t at) {
    uint64_t bytes = 0;
    for (size_t i = 0; i < 8 && at + i < N - 1; ++i)
      bytes |= uint64_t((unsigned char)text[at + i]) << (8 * i);
    return bytes;
  }
  // A mask of the first count bytes of a word from load().
  static constexpr uint64_t first_bytes(size_t count) {
    return count >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * count)) - 1;
  }
  // Whether a word of length bytes from here ends within the line.
  bool ends_word_at(size_t length) const {
    return length <= size_t(end_ - p_) && (length == size_t(end_ - p_) || p_[length] == ' ');
  }
  bool many_spaces() {
    while (p_ < end_ && *p_ == ' ') ++p_;
    return true;
  }
  // How many of the eight bytes at p are digits before the first that is not.
  static int leading_digits(const char* p) {
    const uint64_t values = load(p) ^ 0x3030303030303030u;  // a digit becomes 0 to 9
    // A byte of 10 or more gets its high bit from the sum, one of 128 or more has
    // it already; a carry can spoil only later bytes than the first flagged.
    const uint64_t flagged = ((values + 0x7676767676767676u) | values) & 0x8080808080808080u;
    return flagged == 0 ? 8 : __builtin_ctzll(flagged) / 8;
  }
  // The value of count (1 to 7) digits at p: shifted up so that zeros lead, then
  // joined in pairs, fours and eights.
  static uint64_t digits_value(const char* p, int count) {
    return value_of_digits(load(p) ^ 0x3030303030303030u, count);
  }
  static uint64_t value_of_digits(uint64_t values, int count) {
    uint64_t v = values << (8 * (8 - count));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
  }
  static constexpr double POWERS_OF_TEN[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  static constexpr uint64_t POWERS_OF_TEN_INT[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const char* p_;
  const char* end_;
  recent_texts* recent_;
};

// Each run of words between numbers in the tool's own spacing, or word by word.
bool scan_sphere(std::string_view line, recent_texts& recent, sphere_record& s) {
  record_scan scan(line, &recent);
  return (scan.bytes("sphere { center") ||
          (scan.word("sphere") && scan.spaces() && scan.word("{") && scan.spaces() && scan.word("center"))) &&
         scan.spaces() && scan.point(s.centre) &&
         (scan.bytes(" radius") || (scan.spaces() && scan.word("radius"))) && scan.spaces() &&
         scan.repeated_number(s.radius) && (scan.bytes(" }") || (scan.spaces() && scan.word("}"))) &&
         scan.at_end();
}

bool scan_cone(std::string_view line, recent_texts& recent, cone_record& c) {
  record_scan scan(line, &recent);
  return (scan.bytes("cone { base") ||
          (scan.word("cone") && scan.spaces() && scan.word("{") && scan.spaces() && scan.word("base"))) &&
         scan.spaces() && scan.point(c.base) &&
         (scan.bytes("  base_radius") || (scan.spaces() && scan.word("base_radius"))) && scan.spaces() &&
         scan.repeated_number(c.base_radius) &&
         (scan.bytes("  apex") || (scan.spaces() && scan.word("apex"))) && scan.spaces() &&
         scan.point(c.apex) && (scan.bytes("  apex_radius") || (scan.spaces() && scan.word("apex_radius"))) &&
         scan.spaces() && scan.repeated_number(c.apex_radius) &&
         (scan.bytes(" }") || (scan.spaces() && scan.word("}"))) && scan.at_end();
}

bool scan_coordinate(std::string_view line, recent_texts& recent, sphere_record& s) {
  record_scan scan(line, &recent);
  scan.spaces();
  return scan.point(s.centre) && scan.spaces() && scan.repeated_number(s.radius) && scan.at_end();
}

bool scan_vertex(std::string_view line, recent_texts& recent, vec3& v) {
  record_scan scan(line, &recent);
  scan.spaces();
  return scan.word("vertex") && scan.spaces() && scan.point(v) && scan.at_end();
}

// The line is the two words (the second may be empty for one word).
template <size_t N, size_t M>
bool scan_words(std::string_view line, const char (&first)[N], const char (&second)[M]) {
  record_scan scan(line);
  scan.spaces();
  if (!scan.word(first)) return false;
  return M == 1 ? scan.at_end() : scan.spaces() && scan.word(second) && scan.at_end();
}

// A line quoted in a message, cut to a readable length.
std::string quoted(std::string_view line) {
  const size_t most = 80;
  return "\"" + std::string(line.substr(0, most)) + (line.size() > most ? "...\"" : "\"");
}

double number_at(const line_words& words, size_t i, size_t line) {
  double value;
  if (!parse_decimal(words.word[i], value))
    throw vo_error(line, "not a finite number: " + quoted(words.word[i]));
  return value;
}

vec3 point_at(const line_words& words, size_t i, size_t line) {
  return {number_at(words, i, line), number_at(words, i + 1, line), number_at(words, i + 2, line)};
}

// The count of a totals line beginning with label, or -1 for another line.
long long total_after(std::string_view line, std::string_view label, size_t number) {
  if (line.substr(0, label.size()) != label) return -1;
  long long value;
  if (!parse_count(line.substr(label.size()), value))
    throw vo_error(number, "a totals line without its count");
  return value;
}

void expect_end(line_source& lines) {
  std::string_view rest;
  if (lines.next(rest)) throw vo_error(lines.number(), "text after the totals");
}

// The lines of a polygon record after its "polygon {" on line number.
polygon_record read_polygon_body(line_source& lines, size_t number, recent_texts& recent) {
  std::string_view part;
  auto next_part = [&] {
    if (!lines.next(part)) throw vo_error(number, "a polygon record cut short by the end of the file");
  };
  next_part();
  if (!scan_words(part, "points", "4") && !line_words(part).match({"points", "4"})) {
    throw vo_error(lines.number(), "a polygon record without its \"points 4\" line");
  }
  polygon_record polygon;
  for (vec3& vertex : polygon.vertex) {
    next_part();
    if (scan_vertex(part, recent, vertex)) continue;
    const line_words words(part);
    if (!words.match({"vertex", "#", "#", "#"})) {
      throw vo_error(lines.number(), "a polygon record with fewer than four vertices");
    }
    vertex = point_at(words, 1, lines.number());
  }
  next_part();
  if (!scan_words(part, "}", "") && !line_words(part).match({"}"})) {
    throw vo_error(lines.number(), "a polygon record that is not closed");
  }
  return polygon;
}

// The records of a scene file; record_line is the first line of the record last
// handed to sink.
vo_summary read_scene(line_source& lines, record_sink& sink, size_t& record_line) {
  vo_summary summary{false, 0, 0, 0};
  std::string_view line;
  lines.next(line);
  if (!line.empty()) throw vo_error(1, "a scene file begins with an empty line");
  if (!lines.next(line) || line.substr(0, 2) != "/*") throw vo_error(lines.number(), "no header comment");
  while (line.find("*/") == std::string_view::npos) {
    if (!lines.next(line)) throw vo_error(lines.number(), "the header comment is not closed");
  }
  recent_texts recent;
  sphere_record sphere;
  cone_record cone;
  while (lines.next(line)) {
    record_line = lines.number();
    if (!line.empty() && line[0] == 's' && scan_sphere(line, recent, sphere)) {
      sink.sphere(sphere);
      ++summary.spheres;
      continue;
    }
    if (!line.empty() && line[0] == 'c' && scan_cone(line, recent, cone)) {
      sink.cone(cone);
      ++summary.cones;
      continue;
    }
    if (!line.empty() && line[0] == 'p' && scan_words(line, "polygon", "{")) {
      sink.polygon(read_polygon_body(lines, record_line, recent));
      ++summary.polygons;
      continue;
    }
    const size_t number = lines.number();
    const line_words words(line);
    if (words.count == 0) continue;
    if (words.match({"sphere", "{", "center", "#", "#", "#", "radius", "#", "}"})) {
      sink.sphere({point_at(words, 3, number), number_at(words, 7, number)});
      ++summary.spheres;
    } else if (words.match({"cone", "{", "base", "#", "#", "#", "base_radius", "#", "apex", "#", "#", "#",
                            "apex_radius", "#", "}"})) {
      sink.cone({point_at(words, 3, number), number_at(words, 7, number), point_at(words, 9, number),
                 number_at(words, 13, number)});
      ++summary.cones;
    } else if (words.match({"polygon", "{"})) {
      sink.polygon(read_polygon_body(lines, number, recent));
      ++summary.polygons;
    } else if (const long long spheres = total_after(line, SPHERES_TOTAL, number); spheres >= 0) {
      std::string_view second;
      if (!lines.next(second)) throw vo_error(lines.number() + 1, "the totals end after the spheres line");
      const long long others = total_after(second, OTHERS_TOTAL, lines.number());
      if (others < 0) throw vo_error(lines.number(), "no cones-or-polygons totals line");
      if (spheres != summary.spheres || others != summary.cones + summary.polygons) {
        throw vo_error(number, "the totals do not count the records");
      }
      expect_end(lines);
      return summary;
    } else {
      throw vo_error(number, "not a record: " + quoted(line));
    }
  }
  throw vo_error(lines.number(), CUT_SHORT);
}

// Whether a coordinate list's total counts its coordinates. GRIDS closes each
// cell's outline with its first corner again, uncounted: five coordinates and a
// count of four, or, for corners of no radius, the closing corner alone, counted
// not at all. The other shapes count every coordinate.
bool counts_coordinates(long long total, long long coordinates, bool grids, bool any_radius) {
  if (!grids) return total == coordinates;
  return (coordinates % 5 == 0 && total == coordinates / 5 * 4) || (total == 0 && !any_radius);
}

vo_summary read_ctds(line_source& lines, record_sink& sink, size_t& record_line) {
  vo_summary summary{true, 0, 0, 0};
  bool grids = false, any_radius = false;
  std::string_view line;
  recent_texts recent;
  sphere_record coordinate;
  while (lines.next(line)) {
    record_line = lines.number();
    if (!line.empty() && line[0] != ';' && scan_coordinate(line, recent, coordinate)) {
      any_radius = any_radius || coordinate.radius > 0;
      sink.sphere(coordinate);
      ++summary.spheres;
      continue;
    }
    const size_t number = lines.number();
    const line_words words(line);
    if (words.count == 0) continue;
    if (line[0] == ';') {
      if (const long long total = total_after(line, COORDINATES_TOTAL, number); total >= 0) {
        if (!counts_coordinates(total, summary.spheres, grids, any_radius)) {
          throw vo_error(number, "the totals do not count the coordinates");
        }
        expect_end(lines);
        return summary;
      }
      if (summary.spheres == 0 && words.match({";", "SPHERE", "TYPE", "=", "GRIDS"})) grids = true;
      continue;
    }
    if (words.count != 4) throw vo_error(number, "a coordinate line holds x, y, z and a radius");
    const sphere_record coordinate{point_at(words, 0, number), number_at(words, 3, number)};
    any_radius = any_radius || coordinate.radius > 0;
    sink.sphere(coordinate);
    ++summary.spheres;
  }
  throw vo_error(lines.number(), CUT_SHORT);
}

vo_summary read_lines(line_source& lines, record_sink& sink) {
  if (lines.empty()) throw vo_error(1, "an empty file");
  size_t record_line = 0;
  try {
    if (lines.first() == ';') return read_ctds(lines, sink, record_line);
    if (lines.first() == '\r' || lines.first() == '\n') return read_scene(lines, sink, record_line);
  } catch (const record_refused& refused) {
    throw vo_error(record_line, refused.what());
  }
  throw vo_error(1, "neither dialect: a file begins with ';' or with a line end");
}

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

vo_summary read_vo(const char* path, record_sink& sink) {
  errno = 0;
  const std::unique_ptr<std::FILE, file_closer> file(std::fopen(path, "rb"));
  if (!file) throw input_error(std::strerror(errno != 0 ? errno : ENOENT));
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  line_source lines(file.get(), {});
  return read_lines(lines, sink);
}

vo_summary read_vo_stream(std::FILE* file, record_sink& sink, std::string* head, input_check* check) {
  line_source lines(file, {}, check);
  if (head != nullptr) *head = std::string(lines.buffered().substr(0, vo_source::HEAD_BYTES));
  return read_lines(lines, sink);
}

vo_source::vo_source(std::FILE* file, bool regular, std::string name) : file_(file), name_(std::move(name)) {
  seekable_ = regular && std::fgetpos(file, &start_) == 0;
}

vo_summary vo_source::read(record_sink& sink) const {
  if (file_ == nullptr) {
    head_ = std::string(bytes_.substr(0, vo_source::HEAD_BYTES));
    return read_vo_bytes(bytes_, sink);
  }
  if (!read_before_) {
    read_before_ = true;
    return read_vo_stream(file_, sink, &head_, seekable_ && check_first_ ? &first_ : nullptr);
  }
  if (!seekable_ || !check_first_) throw input_error("it cannot be read a second time");
  errno = 0;
  if (std::fsetpos(file_, &start_) != 0) throw input_error(std::strerror(errno != 0 ? errno : EIO));
  // A reading after the first follows what the first found in the same bytes:
  // other bytes, even of the same counts, would make an output of neither.
  input_check again;
  again.most = first_.bytes();
  vo_summary summary;
  try {
    summary = read_vo_stream(file_, sink, &head_, &again);
  } catch (const input_changed&) {
    throw;
  } catch (...) {
    // What stopped this reading may be the change itself: the rest tells.
    char rest[4096];
    size_t got;
    while ((got = std::fread(rest, 1, sizeof rest, file_)) != 0 && again.add(rest, got)) {
    }
    if (!std::ferror(file_) && !again.same(first_)) throw input_changed();
    throw;
  }
  if (!again.same(first_)) throw input_changed();
  return summary;
}

vo_summary read_vo_bytes(std::string_view bytes, record_sink& sink) {
  line_source lines(nullptr, bytes);
  return read_lines(lines, sink);
}
