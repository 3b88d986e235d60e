// The table of formats, row by row: each exports every golden shape into bytes
// that read back as what its summary says, is named in --help and in the
// manual page, and is refused exactly the options it does not read.
#include "export/formats/format_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_command.h"
#include "mesh_files.h"

namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> golden_shapes() {
  std::vector<std::filesystem::path> shapes;
  for (const auto& entry : std::filesystem::directory_iterator(GOLDEN_DIR)) {
    if (entry.path().extension() == ".vo") shapes.push_back(entry.path());
  }
  return shapes;
}

// The solids a summary counts: "3 spheres, 1 cone, 2 polygons", or "" when it
// counts none.
std::string solids_counted(const std::string& summary) {
  std::smatch counts;
  if (!std::regex_search(summary, counts, std::regex("\\d+ spheres?, \\d+ cones?, \\d+ polygons?")))
    return "";
  return counts.str();
}

long long count_before(const std::string& summary, const std::string& word) {
  std::smatch number;
  if (!std::regex_search(summary, number, std::regex("(\\d+) " + word))) return -1;
  return std::stoll(number[1].str());
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// What is wrong with a mesh file's bytes, read back, for its summary.
std::string mesh_problem(const std::vector<read_mesh>& meshes, const std::string& problem,
                         const std::string& summary) {
  if (!problem.empty()) return problem;
  long long triangles = 0;
  for (const read_mesh& mesh : meshes) triangles += (long long)mesh.triangles.size();
  if (triangles != count_before(summary, "faces")) {
    return std::to_string(triangles) + " triangles read back, the summary says: " + summary;
  }
  return "";
}

// Each format's own check of what it wrote, by its extension: "" when the bytes
// hold what the summary says. A format added to the table needs one here.
using bytes_check = std::function<std::string(const std::string& bytes, const std::string& summary)>;
const std::map<std::string, bytes_check> CHECKS = {
    {".pov",
     [](const std::string& scene, const std::string& summary) -> std::string {
       const auto count = [&](const char* object, const char* one, const char* many) {
         const size_t n = occurrences(scene, object);
         return std::to_string(n) + (n == 1 ? one : many);
       };
       const std::string objects = count("\nsphere {", " sphere, ", " spheres, ") +
                                   count("\ncone {", " cone, ", " cones, ") +
                                   count("\nmesh {", " polygon", " polygons");
       if (objects != solids_counted(summary))
         return "the scene holds " + objects + ", its summary: " + summary;
       return occurrences(scene, "\ncamera {") == 1 ? "" : "not one camera";
     }},
    {".obj",
     [](const std::string& text, const std::string& summary) {
       std::string problem;
       const std::vector<read_mesh> meshes = read_obj(text, problem);
       return mesh_problem(meshes, problem, summary);
     }},
    {".glb",
     [](const std::string& bytes, const std::string& summary) {
       std::string problem;
       const std::vector<read_mesh> meshes = read_glb(bytes, problem);
       return mesh_problem(meshes, problem, summary);
     }},
    {".stl",
     [](const std::string& bytes, const std::string& summary) {
       std::string problem;
       const read_mesh mesh = read_stl(bytes, problem);
       return mesh_problem({mesh}, problem, summary);
     }},
    {".ply",
     [](const std::string& bytes, const std::string& summary) {
       std::string problem;
       const read_mesh mesh = read_ply(bytes, problem);
       return mesh_problem({mesh}, problem, summary);
     }},
    {".html",
     [](const std::string& page, const std::string&) -> std::string {
       if (page.compare(0, 16, "<!DOCTYPE html>\n") != 0) return "no doctype first";
       if (page.size() < 8 || page.compare(page.size() - 8, 8, "</html>\n") != 0)
         return "not ended by </html>";
       return "";
     }},
};

TEST(FormatTableTest, EveryFormatExportsEveryGoldenShapeAsItsSummarySays) {
  const std::vector<std::filesystem::path> shapes = golden_shapes();
  ASSERT_GE(shapes.size(), 10u);
  for (const std::filesystem::path& shape : shapes) {
    const std::string input = file_text(shape.string());
    // The formats that mesh the solids all count the same ones.
    std::set<std::string> meshed_counts;
    for (const output_format& format : OUTPUT_FORMATS) {
      const auto check = CHECKS.find(format.extension);
      if (check == CHECKS.end()) {
        ADD_FAILURE() << format.extension << " has no check of its bytes in CHECKS";
        continue;
      }
      export_options options;
      options.material_library = "shape.mtl";
      std::string bytes;
      export_result result;
      {
        output_buffer out(nullptr, &bytes);
        result = format.write(vo_source(input), out, options);
        out.flush();
      }
      const std::string what = std::string(format.extension) + " of " + shape.filename().string();
      EXPECT_EQ(check->second(bytes, result.summary), "") << what;
      EXPECT_NE(solids_counted(result.summary), "") << what << ": " << result.summary;
      if (format.uses & MESH) meshed_counts.insert(solids_counted(result.summary));
      if (format.companion != nullptr) {
        // Every material the output uses is in the file beside it.
        std::string companion;
        {
          output_buffer out(nullptr, &companion);
          format.companion->write(out);
          out.flush();
        }
        EXPECT_EQ(format.companion->name_problem(options.material_library), "") << what;
        std::istringstream lines(bytes);
        for (std::string line; std::getline(lines, line);) {
          if (line.compare(0, 7, "usemtl ") == 0) {
            EXPECT_NE(companion.find("newmtl " + line.substr(7) + "\n"), std::string::npos)
                << what << ": " << line;
          }
        }
      }
    }
    EXPECT_EQ(meshed_counts.size(), 1u) << shape.filename();
  }
}

TEST(FormatTableTest, EveryFormatIsNamedInTheHelpAndTheManualPage) {
  const std::string usage = export_usage(), page = file_text(std::string(MAN_DIR) + "/orbiform-export.1");
  ASSERT_NE(page, "");
  std::set<std::string> described;
  std::smatch entry;
  for (auto at = page.cbegin();
       std::regex_search(at, page.cend(), entry, std::regex("\n\\.TP\n\\.B (\\.[a-z0-9]+)\n"));
       at = entry[0].second) {
    described.insert(entry[1].str());
  }
  std::set<std::string> extensions;
  // The usage text with its lines joined, as the formats' paragraph reads.
  const std::string joined = std::regex_replace(usage, std::regex("\n +"), " ");
  for (const output_format& format : OUTPUT_FORMATS) {
    extensions.insert(format.extension);
    EXPECT_NE(joined.find(std::string(format.extension) + " (" + format.usage + ")"), std::string::npos)
        << format.extension << " in\n"
        << usage;
  }
  // The manual page describes every format and only those.
  EXPECT_EQ(described, extensions);
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(FormatTableTest, EachFormatRefusesTheOptionsItDoesNotRead) {
  struct option_case {
    const char* option;
    unsigned use;
  };
  const option_case options[] = {{"--no-camera", CAMERA},     {"--instances", INSTANCES},
                                 {"--resolution=8", MESH},    {"--scale=2", MESH},
                                 {"--keep-duplicates", MESH}, {"--merge-memory=4", MESH}};
  const std::string missing = (std::filesystem::temp_directory_path() / "orbiform-no-such-dir").string();
  for (const output_format& format : OUTPUT_FORMATS) {
    for (const option_case& c : options) {
      // An option the format reads gets as far as the missing input (status 1);
      // any other is a usage error (status 2), before the input is opened.
      std::string input = missing + "/in.vo", output = missing + "/OUT" + format.extension;
      std::vector<char*> argv = {const_cast<char*>("orbiform-export"), const_cast<char*>(c.option),
                                 input.data(), output.data()};
      EXPECT_EQ(export_command(int(argv.size()), argv.data()), (format.uses & c.use) != 0 ? 1 : 2)
          << format.extension << " " << c.option;
    }
  }
}

}  // namespace
