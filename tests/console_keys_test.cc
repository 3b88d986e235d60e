// The Windows console's key events as the dialogue's keys, from the events the
// console reports for real key strokes. The events are built from the console's
// documented numbers (the control-key-state bits of KEY_EVENT_RECORD and the
// virtual-key codes), not from the translation's own constants, so that a wrong
// constant there shows here.
#include "run/console_keys.h"

#include <gtest/gtest.h>

namespace {

struct key_case {
  const char* what;
  console_key_event event;
  console_key::kind_t kind;
  char16_t character;
};

// The bits of dwControlKeyState.
constexpr uint32_t RIGHT_ALT_PRESSED = 0x0001;
constexpr uint32_t LEFT_ALT_PRESSED = 0x0002;
constexpr uint32_t RIGHT_CTRL_PRESSED = 0x0004;
constexpr uint32_t LEFT_CTRL_PRESSED = 0x0008;
constexpr uint32_t SHIFT_PRESSED = 0x0010;
constexpr uint32_t NUMLOCK_ON = 0x0020;
constexpr uint32_t CAPSLOCK_ON = 0x0080;
constexpr uint32_t ENHANCED_KEY = 0x0100;

// Virtual-key codes, and the scan codes of a US keyboard.
constexpr uint16_t VK_SHIFT = 0x10, SCAN_LEFT_SHIFT = 0x2a;
constexpr uint16_t VK_CONTROL = 0x11, SCAN_CONTROL = 0x1d;
constexpr uint16_t VK_MENU = 0x12, SCAN_ALT = 0x38;  // either Alt
constexpr uint16_t VK_CAPITAL = 0x14, SCAN_CAPS_LOCK = 0x3a;
constexpr uint16_t VK_ESCAPE = 0x1b, SCAN_ESCAPE = 0x01;
constexpr uint16_t VK_RETURN = 0x0d, SCAN_RETURN = 0x1c;
constexpr uint16_t VK_A = 0x41, SCAN_A = 0x1e;
constexpr uint16_t VK_Q = 0x51, SCAN_Q = 0x10;
constexpr uint16_t VK_Z = 0x5a, SCAN_Z = 0x2c;
constexpr uint16_t VK_4 = 0x34, SCAN_4 = 0x05;
constexpr uint16_t VK_OEM_7 = 0xde, SCAN_OEM_7 = 0x28;
constexpr uint16_t VK_LEFT = 0x25, SCAN_LEFT = 0x4b;
constexpr uint16_t VK_F1 = 0x70, SCAN_F1 = 0x3b;
constexpr uint16_t VK_NUMPAD0 = 0x60, VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63,
                   VK_NUMPAD4 = 0x64;
// The keypad's 0 to 3 with Num Lock off are Insert, End, Down and Page Down; the
// cursor block's keys of those names have the same scan codes, marked enhanced.
constexpr uint16_t VK_INSERT = 0x2d, VK_END = 0x23, VK_DOWN = 0x28, VK_NEXT = 0x22;
constexpr uint16_t SCAN_KEYPAD0 = 0x52, SCAN_KEYPAD1 = 0x4f, SCAN_KEYPAD2 = 0x50, SCAN_KEYPAD3 = 0x51;

TEST(ConsoleKeysTest, Translation) {
  const key_case cases[] = {
      {"a letter", {true, VK_A, SCAN_A, u'a', 0}, console_key::CHARACTER, u'a'},
      {"a capital", {true, VK_A, SCAN_A, u'A', SHIFT_PRESSED}, console_key::CHARACTER, u'A'},
      {"its release", {false, VK_A, SCAN_A, u'a', 0}, console_key::NONE, 0},
      {"Shift alone", {true, VK_SHIFT, SCAN_LEFT_SHIFT, 0, SHIFT_PRESSED}, console_key::NONE, 0},
      {"Ctrl alone", {true, VK_CONTROL, SCAN_CONTROL, 0, LEFT_CTRL_PRESSED}, console_key::NONE, 0},
      {"Alt alone", {true, VK_MENU, SCAN_ALT, 0, LEFT_ALT_PRESSED}, console_key::NONE, 0},
      {"Caps Lock", {true, VK_CAPITAL, SCAN_CAPS_LOCK, 0, CAPSLOCK_ON}, console_key::NONE, 0},
      {"Enter", {true, VK_RETURN, SCAN_RETURN, u'\r', 0}, console_key::CHARACTER, u'\n'},
      {"a digit", {true, VK_4, SCAN_4, u'4', 0}, console_key::CHARACTER, u'4'},
      {"the cursor block's left", {true, VK_LEFT, SCAN_LEFT, 0, ENHANCED_KEY}, console_key::NO_CHARACTER, 0},
      {"the keypad's left", {true, VK_LEFT, SCAN_LEFT, 0, 0}, console_key::NO_CHARACTER, 0},
      {"F1", {true, VK_F1, SCAN_F1, 0, 0}, console_key::NO_CHARACTER, 0},
      {"Shift-F1", {true, VK_F1, SCAN_F1, 0, SHIFT_PRESSED}, console_key::NO_CHARACTER, 0},
      {"Esc", {true, VK_ESCAPE, SCAN_ESCAPE, 0x1b, 0}, console_key::NO_CHARACTER, 0},
      {"Ctrl-Z", {true, VK_Z, SCAN_Z, 0x1a, LEFT_CTRL_PRESSED}, console_key::END_OF_INPUT, 0},
      {"Ctrl-A", {true, VK_A, SCAN_A, 0x01, RIGHT_CTRL_PRESSED}, console_key::CHARACTER, 0x01},
      {"a keypad digit held with Alt",
       {true, VK_NUMPAD4, SCAN_LEFT, 0, LEFT_ALT_PRESSED},
       console_key::NONE,
       0},
      {"the cursor key with Alt",
       {true, VK_LEFT, SCAN_LEFT, 0, LEFT_ALT_PRESSED | ENHANCED_KEY},
       console_key::NO_CHARACTER,
       0},
      {"the character Alt and digits composed",
       {false, VK_MENU, SCAN_ALT, u'\u00e9', 0},
       console_key::CHARACTER,
       u'\u00e9'},
      {"Alt released after nothing", {false, VK_MENU, SCAN_ALT, 0, 0}, console_key::NONE, 0},
      {"AltGr with a key of its own",
       {true, VK_Q, SCAN_Q, u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED},
       console_key::CHARACTER,
       u'@'},
      {"a letter beyond ASCII",
       {true, VK_OEM_7, SCAN_OEM_7, u'\u00e4', 0},
       console_key::CHARACTER,
       u'\u00e4'},
  };
  for (const key_case& c : cases) {
    const console_key key = translate_console_key(c.event);
    EXPECT_EQ(key.kind, c.kind) << c.what;
    if (c.kind == console_key::CHARACTER) {
      EXPECT_EQ(int(key.character), int(c.character)) << c.what;
    }
  }
}

// Alt held while digits are typed on the keypad composes one character, which the
// console hands over with the release of Alt: each digit is no key of its own,
// whichever Alt is held and whether Num Lock is on or off. The keypad's 0 to 3 sit
// at the far end of its scan codes, and Right Alt is the other bit.
TEST(ConsoleKeysTest, AltAndTheKeypadsDigitsComposeOneCharacter) {
  struct keypad_key {
    const char* what;
    uint16_t numlock_on_key, numlock_off_key, scan_code;
    char16_t digit;
  };
  const keypad_key keys[] = {
      {"0", VK_NUMPAD0, VK_INSERT, SCAN_KEYPAD0, u'0'},
      {"1", VK_NUMPAD1, VK_END, SCAN_KEYPAD1, u'1'},
      {"2", VK_NUMPAD2, VK_DOWN, SCAN_KEYPAD2, u'2'},
      {"3", VK_NUMPAD3, VK_NEXT, SCAN_KEYPAD3, u'3'},
  };
  for (const keypad_key& k : keys) {
    for (uint32_t alt : {LEFT_ALT_PRESSED, RIGHT_ALT_PRESSED}) {
      const char* alt_name = alt == LEFT_ALT_PRESSED ? "left Alt" : "right Alt";
      const console_key with_numlock =
          translate_console_key({true, k.numlock_on_key, k.scan_code, 0, alt | NUMLOCK_ON});
      EXPECT_EQ(with_numlock.kind, console_key::NONE) << "keypad " << k.what << " with " << alt_name;
      const console_key without_numlock =
          translate_console_key({true, k.numlock_off_key, k.scan_code, 0, alt});
      EXPECT_EQ(without_numlock.kind, console_key::NONE)
          << "keypad " << k.what << " with " << alt_name << ", Num Lock off";
      // The cursor block's key of the same scan code is a refused key, Alt or not.
      const console_key cursor_block =
          translate_console_key({true, k.numlock_off_key, k.scan_code, 0, alt | ENHANCED_KEY});
      EXPECT_EQ(cursor_block.kind, console_key::NO_CHARACTER) << "cursor block's key of keypad " << k.what;
    }
    // Without Alt the keypad types its digit.
    const console_key plain =
        translate_console_key({true, k.numlock_on_key, k.scan_code, k.digit, NUMLOCK_ON});
    EXPECT_EQ(plain.kind, console_key::CHARACTER) << "keypad " << k.what;
    EXPECT_EQ(int(plain.character), int(k.digit)) << "keypad " << k.what;
  }
  // Right Alt is an enhanced key: its release carries the composed character too.
  const console_key composed = translate_console_key({false, VK_MENU, SCAN_ALT, u'\u00a9', ENHANCED_KEY});
  EXPECT_EQ(composed.kind, console_key::CHARACTER);
  EXPECT_EQ(int(composed.character), 0xa9);
  const console_key right_alt_down =
      translate_console_key({true, VK_MENU, SCAN_ALT, 0, RIGHT_ALT_PRESSED | ENHANCED_KEY});
  EXPECT_EQ(right_alt_down.kind, console_key::NONE);
}

}  // namespace
