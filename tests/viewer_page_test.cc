// orbiform-export's .html page: its data read back from the page's bytes, and the
// page and the instanced .glb shown in a real browser (Debian's chromium,
// headless, driven by the node scripts in tests/browser/).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "export_run.h"
#include "tool_run.h"

namespace {

// Exports the golden shapes as .html and .glb files and checks them, first from the bytes and then
// in a browser. The byte test decodes the page's base64 elements into floats and compares its
// solids with a set built separately from the records of the golden file. The browser tests export
// every shape into one scratch directory, pass all the paths to a single node script and judge its
// status and printed lines; they are skipped when browser_missing gives a reason.
const char* const GOLDEN[] = {
    "grids_bars_2x2",           "grids_extended_bars", "grids_extended_ctds",
    "grids_extended_plates",    "grids_plates_2x2",    "spheres_beaded_3x2_offset",
    "spheres_ctds_4x4_groups5", "spheres_smooth_4x4",  "spirals_backwards_smooth_1x4",
    "spirals_ctds_1x4_groups2", "spirals_smooth_1x4",
};

// Gives the path, where the golden of tool_run.h gives the bytes; inside this namespace it hides
// that one.
std::string golden(const char* name) { return std::string(GOLDEN_DIR) + "/" + name + ".vo"; }

// Each digit adds six bits, and a byte is taken off the top whenever eight are held. "AQI=" gives
// 1 after the Q, with 4 bits left, and 2 after the I, with 2 left that the "=" discards. The text
// must be plain digits, since line breaks are not skipped.
std::vector<unsigned char> from_base64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<unsigned char> bytes;
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = bits << 6 | uint32_t(digits.find(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back((unsigned char)(bits >> held & 0xff));
    }
  }
  return bytes;
}

// The floats of the page's data elements of one kind, in order.
std::vector<float> page_floats(const std::string& page, const std::string& kind) {
  const std::string open = "<script type=\"application/x-orbiform\" data-kind=\"" + kind + "\">";
  std::vector<float> floats;
  // Each search resumes behind the last opening tag, so several elements of one kind are joined in
  // page order.
  for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at)) {
    at += open.size();
    const std::vector<unsigned char> bytes = from_base64(page.substr(at, page.find("</script>", at) - at));
    const size_t first = floats.size();
    floats.resize(first + bytes.size() / 4);
    // Copies whole floats only, in the byte order of the machine running the test.
    std::memcpy(&floats[first], bytes.data(), bytes.size() / 4 * 4);
  }
  return floats;
}

// The distinct spheres and cones of a "sphere.vo" that make solids, as the
// page's floats: a sphere's centre and radius, a cone's ends and radii in
// either order, written with -0 as 0.
std::set<std::vector<float>> distinct_solids(const std::string& file, bool ctds) {
  std::set<std::vector<float>> seen;
  for (const std::string& line : body_lines(file)) {
    std::vector<double> n = numbers_in(line);
    std::vector<float> f;
    for (double v : n) f.push_back(float(v + 0.0));
    // In a ctds file any line with exactly four numbers is taken as a sphere, whether or not it
    // says so.
    if (line.find("sphere") != std::string::npos || (ctds && n.size() == 4)) {
      if (n[3] > 0) seen.insert(f);
    } else if (line.find("cone") != std::string::npos) {
      // The ends must differ, neither radius may be negative and one must be positive: radii 0 and
      // 3 make a solid, 0 and 0 do not.
      const bool solid =
          (n[0] != n[4] || n[1] != n[5] || n[2] != n[6]) && n[3] >= 0 && n[7] >= 0 && n[3] + n[7] > 0;
      // Swaps the ends together with their radii. The direction met first is the one kept, so the
      // page must hold that same direction for the sets to be equal.
      const std::vector<float> reversed = {f[4], f[5], f[6], f[7], f[0], f[1], f[2], f[3]};
      if (solid && seen.count(reversed) == 0) seen.insert(f);
    }
  }
  return seen;
}

TEST(ViewerPageTest, ThePageHoldsEveryDistinctSolidOnceAndTheAnswersOfTheHeader) {
  for (const char* name : GOLDEN) {
    scratch_dir dir;
    const command_result exported = run_export({golden(name), dir.file("shape.html")});
    ASSERT_EQ(exported.status, 0) << name << ": " << exported.output;
    long spheres = -1, cones = -1, polygons = -1;
    // Starts at the first ": " after "wrote ". A count that is not read stays -1, which makes the
    // size checks below fail.
    std::sscanf(exported.output.c_str() + exported.output.find(": ", exported.output.find("wrote ")),
                ": %ld spheres, %ld cones, %ld polygons", &spheres, &cones, &polygons);
    const std::string page = read_file(dir.file("shape.html"));
    // One file, nothing fetched: no element refers to another.
    EXPECT_EQ(page.find("src=\""), std::string::npos) << name;
    EXPECT_EQ(page.find("href=\""), std::string::npos) << name;
    // "</html>" has 7 characters, so exactly one more may follow it.
    EXPECT_EQ(page.rfind("</html>"), page.size() - 8) << name;
    char counts[120];
    std::snprintf(counts, sizeof counts, "\"counts\":{\"spheres\":%ld,\"cones\":%ld,\"polygons\":%ld}",
                  spheres, cones, polygons);
    EXPECT_NE(page.find(counts), std::string::npos) << name << ": " << counts;
    const std::vector<float> sphere_floats = page_floats(page, "spheres"),
                             cone_floats = page_floats(page, "cones"),
                             plate_floats = page_floats(page, "polygons");
    // A sphere takes 4 floats, a cone 8 and a polygon 12, three for each of four corners. These
    // stop the test on a mismatch because the loops below step by whole records.
    ASSERT_EQ(sphere_floats.size(), size_t(4 * spheres)) << name;
    ASSERT_EQ(cone_floats.size(), size_t(8 * cones)) << name;
    ASSERT_EQ(plate_floats.size(), size_t(12 * polygons)) << name;
    std::set<std::vector<float>> on_page;
    for (size_t i = 0; i < sphere_floats.size(); i += 4)
      on_page.insert(
          std::vector<float>(sphere_floats.begin() + long(i), sphere_floats.begin() + long(i) + 4));
    for (size_t i = 0; i < cone_floats.size(); i += 8)
      on_page.insert(std::vector<float>(cone_floats.begin() + long(i), cone_floats.begin() + long(i) + 8));
    // The set drops repeats, so its size matches the counts only when no solid is listed twice in
    // the same direction.
    EXPECT_EQ(on_page.size(), size_t(spheres + cones)) << name << ": a solid twice";
    const std::string file = read_file(golden(name));
    // A leading ';' marks the file as one whose spheres are bare lines of four numbers.
    EXPECT_TRUE(on_page == distinct_solids(file, file[0] == ';')) << name;
    // Every plate's corners are corners of a polygon record.
    for (size_t i = 0; i < plate_floats.size(); i += 3) {
      char corner[80];
      // Repeats the text layout of a record, three fields of width 8 with three decimals, so 1.5
      // becomes "1.500" behind three spaces and can be searched for as text.
      std::snprintf(corner, sizeof corner, "%8.3f%8.3f%8.3f", double(plate_floats[i]),
                    double(plate_floats[i + 1]), double(plate_floats[i + 2]));
      EXPECT_NE(file.find(corner), std::string::npos) << name << ": " << corner;
    }
    // The header's first answer, echoed for the panel.
    const size_t type = file.find("SPHERE TYPE = ");
    ASSERT_NE(type, std::string::npos) << name;
    // 14 is the length of "SPHERE TYPE = "; the answer runs from there to the next space or line
    // end.
    const std::string answer = file.substr(type + 14, file.find_first_of(" \r\n", type + 14) - type - 14);
    EXPECT_NE(page.find("[\"SPHERE TYPE\",\"" + answer + "\"]"), std::string::npos) << name << ": " << answer;
  }
}

TEST(ViewerPageTest, InstancesAreForAGlbOnly) {
  scratch_dir dir;
  const command_result refused =
      run_export({"--instances", golden("spheres_smooth_4x4"), dir.file("shape.html")});
  EXPECT_EQ(refused.status, 2) << refused.output;
  EXPECT_NE(refused.output.find("--instances is for a .glb OUTPUT"), std::string::npos) << refused.output;
  // A refused run must not leave an output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("shape.html")));
}

// Why the browser checks cannot run here, or "".
std::string browser_missing() {
  if (const std::string why = missing_program("node", "nodejs"); !why.empty()) return why;
  // When the variable is set, to whatever value, chromium is not looked for.
  if (std::getenv("ORBIFORM_CHROMIUM") == nullptr) {
    if (const std::string why = missing_program("chromium", "chromium"); !why.empty()) return why;
  }
  for (const char* package : {"puppeteer-core", "three"}) {
    if (!std::filesystem::exists(std::string(BROWSER_DIR) + "/node_modules/" + package))
      return std::string("the npm package ") + package +
             " is missing from tests/browser (.ci/meshes installs it)";
  }
  return "";
}

// A golden file with lines put into its header's answers.
std::string with_answers(const std::string& answers) {
  std::string file = read_file(golden("spheres_smooth_4x4"));
  const size_t at = file.find('\n', file.find("INPUT VALUES:")) + 1;
  return file.insert(at, answers);
}

std::string hex(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", unsigned(static_cast<unsigned char>(c)));
    text += pair;
  }
  return text;
}

// The page's JSON element of what it shows.
std::string shape_element(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"orbiform-shape\">";
  const size_t at = page.find(open);
  if (at == std::string::npos) return "";
  return page.substr(at + open.size(), page.find("</script>", at) - at - open.size());
}

// Names and answers with markup (the answers with "</script>", which a file's
// name cannot hold), control characters, UTF-8 and bytes of no UTF-8
// character: the page's bytes end no element early, and in a browser it shows
// them as the text they are (a stray byte as U+FFFD), the input's name whole
// though it holds a backslash.
TEST(ViewerPageTest, NamesAndAnswersShowAsTheTextTheyAre) {
  scratch_dir dir;
  const std::string input = dir.file(
      "in\\put <!--<script><b>\x01"
      "Caf\xc3\xa9\xff.vo");
  const std::string output = dir.file("page <title><i>\x02\xc3\xa9.html");
  write_file(input, with_answers("   NOTE = Caf\xc3\xa9 </script><script>window.injected = 1</script>\n"
                                 "   CONTROL = a\x01"
                                 "b\x7f"
                                 "c\n"
                                 "   STRAY = x\xffy\xc3\n"
                                 "   MARKUP = <!-- \\ \" &amp; <img src=x onerror=injected=1> -->\n"));
  const command_result exported = run_export({input, output});
  ASSERT_EQ(exported.status, 0) << exported.output;
  const std::string page = read_file(output);

  // Every script element ends where the exporter ends it: as many ends as starts,
  // and none inside the shape's JSON, which is ASCII only.
  size_t starts = 0, ends = 0;
  for (size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++starts;
  for (size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1)) ++ends;
  EXPECT_EQ(starts, ends);
  const std::string json = shape_element(page);
  ASSERT_FALSE(json.empty());
  for (const char c : json) {
    const unsigned char u = static_cast<unsigned char>(c);
    ASSERT_TRUE(u >= 0x20 && u < 0x7f && c != '<' && c != '>') << "byte " << int(u) << " in " << json;
  }
  EXPECT_NE(json.find("\"Caf\\u00e9 \\u003c/script\\u003e"), std::string::npos) << json;
  EXPECT_NE(json.find("\"x\\ufffdy\\ufffd\""), std::string::npos) << json;
  // The title is the page's file name, escaped as text, without its extension.
  const size_t title = page.find("<title>");
  ASSERT_NE(title, std::string::npos);
  EXPECT_EQ(page.substr(title, page.find("</title>") - title + 8),
            "<title>page &lt;title&gt;&lt;i&gt;\xef\xbf\xbd\xc3\xa9 - orbiform</title>");

  if (const std::string why = browser_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string expected =
      "{\"title\":\"" + hex("page <title><i>\xef\xbf\xbd\xc3\xa9 - orbiform") + "\",\"name\":\"" +
      hex("in\\put <!--<script><b>\x01"
          "Caf\xc3\xa9\xef\xbf\xbd.vo") +
      "\",\"answers\":[[\"" + hex("note") + "\",\"" +
      hex("Caf\xc3\xa9 </script><script>window.injected = 1</script>") + "\"],[\"" + hex("control") +
      "\",\"" +
      hex("a\x01"
          "b\x7f"
          "c") +
      "\"],[\"" + hex("stray") + "\",\"" + hex("x\xef\xbf\xbdy\xef\xbf\xbd") + "\"],[\"" + hex("markup") +
      "\",\"" + hex("<!-- \\ \" &amp; <img src=x onerror=injected=1> -->") + "\"]";
  write_file(dir.file("expected.json"), expected + "]}");
  const command_result checked = run_command("node '" + std::string(BROWSER_DIR) + "/page_text_check.js' '" +
                                             output + "' '" + dir.file("expected.json") + "'");
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output.find("FAILED"), std::string::npos) << checked.output;
}

// A header longer than the 16 KiB the page takes of it: its answers up to the
// last whole line there, none cut, though the cut falls inside a character.
TEST(ViewerPageTest, TheAnswersStopAtTheLastWholeLineOfTheHeader) {
  std::string answers;
  for (int i = 0; i < 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "   ANSWER %03d = ", i);
    answers += name;
    for (int j = 0; j < 20; ++j) answers += "\xc3\xa9";
    answers += "\n";
  }
  const size_t head = 16384;
  std::string file = with_answers(answers);
  // One more space where the cut would fall between two characters.
  if ((file[head] & 0xc0) != 0x80) file = with_answers(" " + answers);
  ASSERT_EQ(file[head] & 0xc0, 0x80) << "the fixture should cut inside a character";
  const size_t cut = file.rfind('\n', head - 1);
  scratch_dir dir;
  write_file(dir.file("long.vo"), file);
  const command_result exported = run_export({dir.file("long.vo"), dir.file("long.html")});
  ASSERT_EQ(exported.status, 0) << exported.output;
  const std::string json = shape_element(read_file(dir.file("long.html")));
  std::string value;
  for (int j = 0; j < 20; ++j) value += "\\u00e9";
  int shown = 0;
  for (int i = 0; i < 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "   ANSWER %03d = ", i);
    const bool whole = file.find(name) + std::strlen(name) + 40 <= cut;
    char pair[64];
    std::snprintf(pair, sizeof pair, "[\"ANSWER %03d\",\"", i);
    const size_t at = json.find(pair);
    EXPECT_EQ(at != std::string::npos, whole) << pair;
    if (at != std::string::npos) {
      EXPECT_EQ(json.compare(at + std::strlen(pair), value.size() + 2, value + "\"]"), 0) << pair;
      ++shown;
    }
  }
  EXPECT_GT(shown, 100);
}

TEST(ViewerPageTest, EveryShapeShowsInChromiumAndAnswersTheMouse) {
  if (const std::string why = browser_missing(); !why.empty()) GTEST_SKIP() << why;
  scratch_dir dir;
  std::string pages;
  for (const char* name : GOLDEN) {
    const std::string page = dir.file(std::string(name) + ".html");
    const command_result exported = run_export({golden(name), page});
    ASSERT_EQ(exported.status, 0) << name << ": " << exported.output;
    // Quoted for the shell, since all the pages go to one run of the script.
    pages += " '" + page + "'";
  }
  const command_result checked =
      run_command("node '" + std::string(BROWSER_DIR) + "/viewer_check.js'" + pages);
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output.find("FAILED"), std::string::npos) << checked.output;
  // A script that checked nothing could also end with status 0 and no FAILED. Asking for a line
  // about the last name in GOLDEN shows that the run got that far, so this text has to follow
  // changes to the list.
  EXPECT_NE(checked.output.find("ok  spirals_smooth_1x4.html: no error logged"), std::string::npos)
      << checked.output;
}

TEST(ViewerPageTest, ThreeJsDrawsTheInstancedGlbAsThePlainOne) {
  if (const std::string why = browser_missing(); !why.empty()) GTEST_SKIP() << why;
  scratch_dir dir;
  std::string pairs;
  for (const char* name : GOLDEN) {
    const std::string plain = dir.file(std::string(name) + ".glb"),
                      instanced = dir.file(std::string(name) + ".i.glb");
    ASSERT_EQ(run_export({golden(name), plain}).status, 0) << name;
    ASSERT_EQ(run_export({"--instances", golden(name), instanced}).status, 0) << name;
    // The script takes its arguments in pairs, the plain file before the instanced one.
    pairs += " '" + plain + "' '" + instanced + "'";
  }
  const command_result compared =
      run_command("node '" + std::string(BROWSER_DIR) + "/gltf_compare.js'" + pairs);
  EXPECT_EQ(compared.status, 0) << compared.output;
  EXPECT_EQ(compared.output.find("FAILED"), std::string::npos) << compared.output;
  // Two files drawn alike would also pass if the option had no effect, so the script must report
  // that it found instances.
  EXPECT_NE(compared.output.find("ok  spheres_smooth_4x4.i.glb: spheres and cylinders come as instances"),
            std::string::npos)
      << compared.output;
}

}  // namespace
