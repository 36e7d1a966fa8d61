/*
 * Translates key positions between the names a player types, the game's key numbers and the labels
 * of a US keyboard, all from one constant table searched from the top. parseAttackKeys builds on
 * the name lookup to turn a list such as z,x,c,v into four different codes. Nothing here throws
 * for an unknown key: lookups give an empty result, and the list parser adds a message.
 */
#include "program/key_positions.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Names, compared without case, and codes must each stay unique in the table: the searches stop at
// the first match, so a second row with the same value would never be found.
struct KeyPosition {
  const char* name;  // KeyboardEvent.code
  // Below 256, as the key state has 256 entries. The right-hand or separate twin of a key has 0x80
  // added: Enter is 0x1C, NumpadEnter 0x9C.
  int code;          // the game's key state (DirectInput numbering)
  // Put into the help's sentences as it stands, so it may be a phrase instead of a key's print.
  const char* usLabel;
};

// Every position a player may put an attack on: the main block, the arrows,
// the editing keys and the keypad; F11 switches fullscreen and is left out.
constexpr KeyPosition kPositions[] = {
    {"Escape", 0x01, "Esc"},
    {"Digit1", 0x02, "1"},
    {"Digit2", 0x03, "2"},
    {"Digit3", 0x04, "3"},
    {"Digit4", 0x05, "4"},
    {"Digit5", 0x06, "5"},
    {"Digit6", 0x07, "6"},
    {"Digit7", 0x08, "7"},
    {"Digit8", 0x09, "8"},
    {"Digit9", 0x0A, "9"},
    {"Digit0", 0x0B, "0"},
    {"Minus", 0x0C, "-"},
    {"Equal", 0x0D, "="},
    {"Backspace", 0x0E, "Backspace"},
    {"Tab", 0x0F, "Tab"},
    {"KeyQ", 0x10, "Q"},
    {"KeyW", 0x11, "W"},
    {"KeyE", 0x12, "E"},
    {"KeyR", 0x13, "R"},
    {"KeyT", 0x14, "T"},
    {"KeyY", 0x15, "Y"},
    {"KeyU", 0x16, "U"},
    {"KeyI", 0x17, "I"},
    {"KeyO", 0x18, "O"},
    {"KeyP", 0x19, "P"},
    {"BracketLeft", 0x1A, "["},
    {"BracketRight", 0x1B, "]"},
    {"Enter", 0x1C, "Enter"},
    {"ControlLeft", 0x1D, "Left Ctrl"},
    {"KeyA", 0x1E, "A"},
    {"KeyS", 0x1F, "S"},
    {"KeyD", 0x20, "D"},
    {"KeyF", 0x21, "F"},
    {"KeyG", 0x22, "G"},
    {"KeyH", 0x23, "H"},
    {"KeyJ", 0x24, "J"},
    {"KeyK", 0x25, "K"},
    {"KeyL", 0x26, "L"},
    {"Semicolon", 0x27, ";"},
    {"Quote", 0x28, "'"},
    {"Backquote", 0x29, "`"},
    {"ShiftLeft", 0x2A, "Left Shift"},
    {"Backslash", 0x2B, "\\"},
    {"KeyZ", 0x2C, "Z"},
    {"KeyX", 0x2D, "X"},
    {"KeyC", 0x2E, "C"},
    {"KeyV", 0x2F, "V"},
    {"KeyB", 0x30, "B"},
    {"KeyN", 0x31, "N"},
    {"KeyM", 0x32, "M"},
    {"Comma", 0x33, ","},
    {"Period", 0x34, "."},
    {"Slash", 0x35, "/"},
    {"ShiftRight", 0x36, "Right Shift"},
    {"NumpadMultiply", 0x37, "Keypad *"},
    {"AltLeft", 0x38, "Left Alt"},
    {"Space", 0x39, "Space"},
    {"F1", 0x3B, "F1"},
    {"F2", 0x3C, "F2"},
    {"F3", 0x3D, "F3"},
    {"F4", 0x3E, "F4"},
    {"F5", 0x3F, "F5"},
    {"F6", 0x40, "F6"},
    {"F7", 0x41, "F7"},
    {"F8", 0x42, "F8"},
    {"F9", 0x43, "F9"},
    {"F10", 0x44, "F10"},
    {"Numpad7", 0x47, "Keypad 7"},
    {"Numpad8", 0x48, "Keypad 8"},
    {"Numpad9", 0x49, "Keypad 9"},
    {"NumpadSubtract", 0x4A, "Keypad -"},
    {"Numpad4", 0x4B, "Keypad 4"},
    {"Numpad5", 0x4C, "Keypad 5"},
    {"Numpad6", 0x4D, "Keypad 6"},
    {"NumpadAdd", 0x4E, "Keypad +"},
    {"Numpad1", 0x4F, "Keypad 1"},
    {"Numpad2", 0x50, "Keypad 2"},
    {"Numpad3", 0x51, "Keypad 3"},
    {"Numpad0", 0x52, "Keypad 0"},
    {"NumpadDecimal", 0x53, "Keypad ."},
    {"IntlBackslash", 0x56, "the key left of Z"},
    {"F12", 0x58, "F12"},
    {"NumpadEnter", 0x9C, "Keypad Enter"},
    {"ControlRight", 0x9D, "Right Ctrl"},
    {"NumpadDivide", 0xB5, "Keypad /"},
    {"AltRight", 0xB8, "Right Alt"},
    {"Home", 0xC7, "Home"},
    {"ArrowUp", 0xC8, "Up"},
    {"PageUp", 0xC9, "Page Up"},
    {"ArrowLeft", 0xCB, "Left"},
    {"ArrowRight", 0xCD, "Right"},
    {"End", 0xCF, "End"},
    {"ArrowDown", 0xD0, "Down"},
    {"PageDown", 0xD1, "Page Down"},
    {"Insert", 0xD2, "Insert"},
    {"Delete", 0xD3, "Delete"},
};

// The cast matters for bytes above 0x7F, such as those of UTF-8 letters: as negative values they
// would be undefined input for tolower.
std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The pointer leads into the constant table, so it stays valid; it is null for a code without a
// row, such as 0x57.
const KeyPosition* positionOf(int code) {
  for (const KeyPosition& position : kPositions) {
    if (position.code == code) return &position;
  }
  return nullptr;
}

}  // namespace

// A single letter or digit is short for its full name: z becomes keyz and finds KeyZ, 0x2C. Other
// keys need the whole name; a typed ; or Esc finds nothing, as US labels are not searched.
std::optional<int> keyPositionCode(const std::string& name) {
  std::string wanted = lowered(name);
  if (wanted.size() == 1 && std::isalpha(static_cast<unsigned char>(wanted[0]))) {
    wanted = "key" + wanted;
  } else if (wanted.size() == 1 && std::isdigit(static_cast<unsigned char>(wanted[0]))) {
    // A bare digit means the main row: 1 gives Digit1, 0x02, while the keypad's key must be
    // written Numpad1.
    wanted = "digit" + wanted;
  }
  for (const KeyPosition& position : kPositions) {
    if (lowered(position.name) == wanted) return position.code;
  }
  return std::nullopt;
}

// For a code in the table, keyPositionCode turns this name back into the same code.
std::string keyPositionName(int code) {
  const KeyPosition* position = positionOf(code);
  return position ? position->name : "";
}

std::string usKeyLabel(int code) {
  const KeyPosition* position = positionOf(code);
  return position ? position->usLabel : "";
}

// Stops at the first mistake and sets error only then; on success error keeps what it held.
std::optional<AttackKeys> parseAttackKeys(const std::string& text, std::string& error) {
  // Starting with one empty name, each comma adds another: z,x,c, gives four, the last empty, and
  // fails at the lookup instead of the count. Blanks are dropped even inside a name, so Arrow Left
  // is read as ArrowLeft.
  std::vector<std::string> names(1);
  for (const char c : text) {
    if (c == ',') {
      names.emplace_back();
    } else if (c != ' ' && c != '\t') {
      names.back() += c;
    }
  }
  if (names.size() != 4) {
    error = "'" + text + "' is not four keys separated by commas";
    return std::nullopt;
  }
  AttackKeys keys{};
  for (size_t i = 0; i < 4; ++i) {
    const std::optional<int> code = keyPositionCode(names[i]);
    if (!code) {
      error = "'" + names[i] + "' is no key position (KeyZ, Semicolon, ArrowLeft, ...)";
      return std::nullopt;
    }
    // Only the i entries already filled are searched. Codes are compared, not spellings, so z and
    // KeyZ count as the same key.
    if (std::find(keys.begin(), keys.begin() + long(i), *code) != keys.begin() + long(i)) {
      error = "'" + names[i] + "' is given for two attacks";
      return std::nullopt;
    }
    keys[i] = *code;
  }
  return keys;
}
