// The Windows console: its input modes, its key events and Ctrl-C. Standard input
// is read as bytes with ReadFile, so a pipe's bytes arrive untranslated and the
// console's lines arrive in its input code page, edited by the console itself.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "run/console.h"
#include "run/console_keys.h"
#include "run/terminal.h"

const bool CR_IS_PART_OF_LINE_END = true;

namespace {

HANDLE input_handle = INVALID_HANDLE_VALUE;
bool at_console = false;
DWORD user_modes = 0;
volatile LONG key_mode_on = 0;

void restore_user_modes() {
  if (key_mode_on) SetConsoleMode(input_handle, user_modes);
}

// Runs on a thread of its own; declining the event lets the console's default
// handling end the process, with the modes already given back.
BOOL WINAPI on_console_event(DWORD) {
  restore_user_modes();
  return FALSE;
}

// A key's byte in the console's input code page, as a terminal sends the byte of
// its character set; a character that is not one byte there is a refused key.
int byte_of(char16_t character) {
  if (character < 0x80) return character;
  const wchar_t wide = wchar_t(character);
  char bytes[8];
  BOOL defaulted = FALSE;
  const UINT code_page = GetConsoleCP();
  const int length = WideCharToMultiByte(code_page, 0, &wide, 1, bytes, sizeof bytes, nullptr,
                                         code_page == CP_UTF8 ? nullptr : &defaulted);
  if (length != 1 || defaulted) return NO_CHARACTER_KEY;
  return static_cast<unsigned char>(bytes[0]);
}

}  // namespace

bool terminal_attach() {
  input_handle = GetStdHandle(STD_INPUT_HANDLE);
  if (input_handle == INVALID_HANDLE_VALUE || input_handle == nullptr) return false;
  if (!GetConsoleMode(input_handle, &user_modes)) return false;
  at_console = true;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  std::atexit(restore_user_modes);
  return true;
}

size_t read_input(char* bytes, size_t size) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const DWORD want = size > 0x10000 ? 0x10000 : DWORD(size);
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    const BOOL done = ReadFile(input, bytes, want, &got, nullptr);
    // Ctrl-Z first on a console line ends the input. Windows' console reports it
    // with an empty read, others (wine's) hand the byte over.
    if (done && got > 0) return at_console && bytes[0] == 0x1a ? 0 : got;
    // Ctrl-C cuts a console read short before its handler has run: wait for the
    // handler to end the run, and read on if it does not.
    if (at_console && GetLastError() == ERROR_OPERATION_ABORTED) {
      Sleep(100);
      continue;
    }
    return 0;  // Ctrl-Z at the start of a console line, or the end of a pipe or file
  }
}

int terminal_read_key() {
  DWORD key_modes = user_modes & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  // Cursor keys as key events, not as the character sequences of a terminal.
  key_modes &= ~DWORD(ENABLE_VIRTUAL_TERMINAL_INPUT);
  SetConsoleMode(input_handle, key_modes);
  key_mode_on = 1;
  int key = EOF;
  INPUT_RECORD record;
  DWORD got = 0;
  while (ReadConsoleInputW(input_handle, &record, 1, &got)) {
    if (got != 1 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    const console_key translated =
        translate_console_key({event.bKeyDown != FALSE, event.wVirtualKeyCode, event.wVirtualScanCode,
                               char16_t(event.uChar.UnicodeChar), event.dwControlKeyState});
    if (translated.kind == console_key::NONE) continue;
    if (translated.kind == console_key::CHARACTER) key = byte_of(translated.character);
    if (translated.kind == console_key::NO_CHARACTER) key = NO_CHARACTER_KEY;
    break;  // END_OF_INPUT leaves key at EOF
  }
  SetConsoleMode(input_handle, user_modes);
  key_mode_on = 0;
  return key;
}
