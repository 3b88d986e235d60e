// Files of the source tree built into the exporter as bytes (cmake/embed_files.cmake):
// the viewer page's HTML, script and style.
#pragma once

#include <cstddef>
#include <string_view>

struct embedded_file {
  const char* bytes;
  size_t size;
  std::string_view text() const { return {bytes, size}; }
};

extern const embedded_file VIEWER_HTML, VIEWER_JS, VIEWER_CSS;
