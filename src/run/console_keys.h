// The Windows console's key events turned into the dialogue's keys. Plain data in
// and out, so that the translation is tested on every system.
#pragma once

#include <cstdint>

// The fields of a console key event, with the console's own codes.
struct console_key_event {
  bool key_down;
  uint16_t virtual_key;
  uint16_t scan_code;
  char16_t character;  // 0 for a key that sends none
  uint32_t control_state;
};

// The control-state bits and virtual keys the translation looks at.
constexpr uint32_t CONSOLE_RIGHT_ALT = 0x0001;
constexpr uint32_t CONSOLE_LEFT_ALT = 0x0002;
constexpr uint32_t CONSOLE_RIGHT_CTRL = 0x0004;
constexpr uint32_t CONSOLE_LEFT_CTRL = 0x0008;
constexpr uint32_t CONSOLE_SHIFT = 0x0010;
constexpr uint32_t CONSOLE_ENHANCED_KEY = 0x0100;
constexpr uint16_t CONSOLE_VK_SHIFT = 0x10;
constexpr uint16_t CONSOLE_VK_CONTROL = 0x11;
constexpr uint16_t CONSOLE_VK_MENU = 0x12;  // Alt
constexpr uint16_t CONSOLE_VK_ESCAPE = 0x1b;

struct console_key {
  enum kind_t {
    NONE,          // no key of its own: a release, a modifier, a step of Alt + digits
    CHARACTER,     // the key sends character
    NO_CHARACTER,  // a cursor or function key, or Esc: a refused key
    END_OF_INPUT,  // Ctrl-Z, the console's end-of-file key
  } kind;
  char16_t character;
};

console_key translate_console_key(const console_key_event& event);
