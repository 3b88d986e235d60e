// The Windows console's key events as the dialogue's keys, from the events the
// console reports for real key strokes.
#include "run/console_keys.h"

#include <gtest/gtest.h>

namespace {

struct key_case {
  const char* what;
  console_key_event event;
  console_key::kind_t kind;
  char16_t character;
};

// Virtual keys and scan codes of a US keyboard.
constexpr uint16_t VK_A = 0x41, SCAN_A = 0x1e;
constexpr uint16_t VK_LEFT = 0x25, SCAN_LEFT = 0x4b;
constexpr uint16_t VK_NUMPAD4 = 0x64;
constexpr uint16_t VK_F1 = 0x70, SCAN_F1 = 0x3b;
constexpr uint16_t VK_Z = 0x5a, SCAN_Z = 0x2c;

TEST(ConsoleKeysTest, Translation) {
  const key_case cases[] = {
      {"a letter", {true, VK_A, SCAN_A, u'a', 0}, console_key::CHARACTER, u'a'},
      {"a capital", {true, VK_A, SCAN_A, u'A', CONSOLE_SHIFT}, console_key::CHARACTER, u'A'},
      {"its release", {false, VK_A, SCAN_A, u'a', 0}, console_key::NONE, 0},
      {"Shift alone", {true, CONSOLE_VK_SHIFT, 0x2a, 0, CONSOLE_SHIFT}, console_key::NONE, 0},
      {"Ctrl alone", {true, CONSOLE_VK_CONTROL, 0x1d, 0, CONSOLE_LEFT_CTRL}, console_key::NONE, 0},
      {"Alt alone", {true, CONSOLE_VK_MENU, 0x38, 0, CONSOLE_LEFT_ALT}, console_key::NONE, 0},
      {"Caps Lock", {true, 0x14, 0x3a, 0, 0x80}, console_key::NONE, 0},
      {"Enter", {true, 0x0d, 0x1c, u'\r', 0}, console_key::CHARACTER, u'\n'},
      {"a digit", {true, 0x34, 0x05, u'4', 0}, console_key::CHARACTER, u'4'},
      {"the cursor block's left",
       {true, VK_LEFT, SCAN_LEFT, 0, CONSOLE_ENHANCED_KEY},
       console_key::NO_CHARACTER,
       0},
      {"the keypad's left", {true, VK_LEFT, SCAN_LEFT, 0, 0}, console_key::NO_CHARACTER, 0},
      {"F1", {true, VK_F1, SCAN_F1, 0, 0}, console_key::NO_CHARACTER, 0},
      {"Shift-F1", {true, VK_F1, SCAN_F1, 0, CONSOLE_SHIFT}, console_key::NO_CHARACTER, 0},
      {"Esc", {true, CONSOLE_VK_ESCAPE, 0x01, 0x1b, 0}, console_key::NO_CHARACTER, 0},
      {"Ctrl-Z", {true, VK_Z, SCAN_Z, 0x1a, CONSOLE_LEFT_CTRL}, console_key::END_OF_INPUT, 0},
      {"Ctrl-A", {true, VK_A, SCAN_A, 0x01, CONSOLE_RIGHT_CTRL}, console_key::CHARACTER, 0x01},
      {"a keypad digit held with Alt",
       {true, VK_NUMPAD4, SCAN_LEFT, 0, CONSOLE_LEFT_ALT},
       console_key::NONE,
       0},
      {"the cursor key with Alt",
       {true, VK_LEFT, SCAN_LEFT, 0, CONSOLE_LEFT_ALT | CONSOLE_ENHANCED_KEY},
       console_key::NO_CHARACTER,
       0},
      {"the character Alt and digits composed",
       {false, CONSOLE_VK_MENU, 0x38, u'\u00e9', 0},
       console_key::CHARACTER,
       u'\u00e9'},
      {"Alt released after nothing", {false, CONSOLE_VK_MENU, 0x38, 0, 0}, console_key::NONE, 0},
      {"AltGr with a key of its own",
       {true, 0x51, 0x10, u'@', CONSOLE_RIGHT_ALT | CONSOLE_LEFT_CTRL},
       console_key::CHARACTER,
       u'@'},
      {"a letter beyond ASCII", {true, 0xde, 0x28, u'\u00e4', 0}, console_key::CHARACTER, u'\u00e4'},
  };
  for (const key_case& c : cases) {
    const console_key key = translate_console_key(c.event);
    EXPECT_EQ(key.kind, c.kind) << c.what;
    if (c.kind == console_key::CHARACTER) {
      EXPECT_EQ(int(key.character), int(c.character)) << c.what;
    }
  }
}

}  // namespace
