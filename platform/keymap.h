// SDL scan codes to DirectInput scan codes, the numbering of the game's
// 256-entry key state (Escape 1, Z 44, Up 200, ...).
#pragma once

namespace kit::detail {

// The DirectInput code of an SDL scan code; 0 for keys it has none for.
int dikFromScancode(int scancode);
// The first SDL scan code of a DirectInput code; 0 for none.
int scancodeFromDik(int dik);
// The same by SDL's name of the key ("Left Shift", "Keypad 7"); 0 if unknown.
int dikFromScancodeName(const char* name);
// Mode keys that "press any key" does not count: Caps Lock, Kana, Kanji and
// the other input-method keys.
bool isModeKey(int scancode);

}  // namespace kit::detail
