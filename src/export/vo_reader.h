// Stand-in until the streaming reader lands: the agreed interface over today's reader.
#pragma once

#include <fstream>
#include <iterator>

#include "export/vo_records.h"

struct record_sink {
  virtual ~record_sink() = default;
  virtual void sphere(const sphere_record&) = 0;
  virtual void cone(const cone_record&) = 0;
  virtual void polygon(const polygon_record&) = 0;
};
struct vo_summary {
  bool ctds;
  long long spheres, cones, polygons;
};
inline vo_summary read_vo(const char* path, record_sink& sink) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw vo_error(0, "cannot read");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const vo_file file = read_vo(bytes);
  for (const auto& s : file.spheres) sink.sphere(s);
  for (const auto& c : file.cones) sink.cone(c);
  for (const auto& p : file.polygons) sink.polygon(p);
  return {file.ctds, (long long)file.spheres.size(), (long long)file.cones.size(),
          (long long)file.polygons.size()};
}
