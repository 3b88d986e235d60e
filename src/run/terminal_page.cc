// The web page's console pane as the terminal: the page keeps a queue of the keys
// pressed, and each read waits for it, the tool's run suspended meanwhile. A line
// is edited by the page (echo, Backspace) and handed over with its Enter, as a
// terminal in line mode does; a key is handed over as pressed, without echo.
#include <emscripten.h>

#include <cstddef>
#include <cstdio>

#include "run/console.h"
#include "run/terminal.h"

const bool CR_IS_PART_OF_LINE_END = false;

namespace {

// The page's side: Module.orbiformConsole (src/page/tool_worker.js) answers with a
// promise of at most size bytes of the line, "\n" included (it keeps the rest of a
// longer one for the next read), or of the key's code.
EM_ASYNC_JS(int, page_read_line, (char* bytes, int size), {
  const line = await Module.orbiformConsole.readLine(size);
  HEAPU8.set(line, bytes);
  return line.length;
});

EM_ASYNC_JS(int, page_read_key, (), { return await Module.orbiformConsole.readKey(); });

}  // namespace

bool terminal_attach() { return true; }

size_t read_input(char* bytes, size_t size) {
  const int got = page_read_line(bytes, int(size));
  return got > 0 ? size_t(got) : 0;
}

int terminal_read_key() {
  const int key = page_read_key();
  return key < 0 ? EOF : key;
}
