// The console reports every press and release of every key; a key of the dialogue
// is a press that means a character, or a press of a key that has none.
#include "run/console_keys.h"

namespace {

bool is_modifier_or_lock(uint16_t virtual_key) {
  switch (virtual_key) {
    case CONSOLE_VK_SHIFT:
    case CONSOLE_VK_CONTROL:
    case CONSOLE_VK_MENU:
    case 0x14:  // Caps Lock
    case 0x5b:  // the Windows keys
    case 0x5c:
    case 0x90:  // Num Lock
    case 0x91:  // Scroll Lock
    case 0xa0:  // the left and right Shift, Ctrl and Alt
    case 0xa1:
    case 0xa2:
    case 0xa3:
    case 0xa4:
    case 0xa5:
      return true;
    default:
      return false;
  }
}

// The digit keys of the keypad, by scan code, with Num Lock on or off; the cursor
// block's keys share some of these codes but are marked as enhanced.
bool is_keypad_digit(const console_key_event& event) {
  if (event.control_state & CONSOLE_ENHANCED_KEY) return false;
  const uint16_t s = event.scan_code;
  return (s >= 0x47 && s <= 0x49) || (s >= 0x4b && s <= 0x4d) || (s >= 0x4f && s <= 0x52);
}

}  // namespace

console_key translate_console_key(const console_key_event& event) {
  // Alt held while digits are typed on the keypad composes a character, which the
  // console delivers with the release of Alt.
  if (!event.key_down) {
    if (event.virtual_key == CONSOLE_VK_MENU && event.character != 0) {
      return {console_key::CHARACTER, event.character};
    }
    return {console_key::NONE, 0};
  }
  if (is_modifier_or_lock(event.virtual_key)) return {console_key::NONE, 0};
  const bool alt = event.control_state & (CONSOLE_LEFT_ALT | CONSOLE_RIGHT_ALT);
  const bool ctrl = event.control_state & (CONSOLE_LEFT_CTRL | CONSOLE_RIGHT_CTRL);
  // Ctrl with right Alt is AltGr, which types characters of its own.
  if (alt && !ctrl && is_keypad_digit(event)) return {console_key::NONE, 0};
  // Esc alone is what a terminal's cursor and function keys begin with: refused
  // like them.
  if (event.virtual_key == CONSOLE_VK_ESCAPE || event.character == 0x1b)
    return {console_key::NO_CHARACTER, 0};
  if (event.character == 0x1a) return {console_key::END_OF_INPUT, 0};
  // Enter sends CR; a terminal turns it into the "\n" the prompts know.
  if (event.character == '\r') return {console_key::CHARACTER, u'\n'};
  if (event.character != 0) return {console_key::CHARACTER, event.character};
  return {console_key::NO_CHARACTER, 0};
}
