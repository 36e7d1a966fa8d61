// The keyboard's scan codes: SDL's keys by name to the game's DirectInput
// numbering, and the mode keys that "press any key" ignores.
#include <gtest/gtest.h>

#include <set>

#include "platform/keymap.h"

namespace {

// Goes through the table by key name, so a wrong entry in the lookup shows up as the name of the
// key it breaks.
TEST(KitKeymapTest, KeysMapToTheirDirectInputCodes) {
  struct Case {
    const char* name;
    int dik;
  };
  // From 128 up, many codes are a base key's code plus 128: Return 28 gives Keypad Enter 156, Left
  // Ctrl 29 gives Right Ctrl 157, and Keypad 7's 71 gives Home 199.
  const Case cases[] = {
      {"Escape", 1},
      {"1", 2},
      {"0", 11},
      {"Backspace", 14},
      {"Tab", 15},
      {"Q", 16},
      {"W", 17},
      {"P", 25},
      {"Return", 28},
      {"Left Ctrl", 29},
      {"A", 30},
      {"L", 38},
      {"`", 41},
      {"Left Shift", 42},
      {"Z", 44},
      {"X", 45},
      {"C", 46},
      {"V", 47},
      {"B", 48},
      {"N", 49},
      {"M", 50},
      {"/", 53},
      {"Right Shift", 54},
      {"Keypad *", 55},
      {"Left Alt", 56},
      {"Space", 57},
      {"CapsLock", 58},
      {"F1", 59},
      {"F10", 68},
      {"Numlock", 69},
      {"ScrollLock", 70},
      {"Keypad 7", 71},
      {"Keypad -", 74},
      {"Keypad 5", 76},
      {"Keypad +", 78},
      {"Keypad 0", 82},
      {"Keypad .", 83},
      {"F11", 87},
      {"F12", 88},
      {"Keypad Enter", 156},
      {"Right Ctrl", 157},
      {"Keypad /", 181},
      {"PrintScreen", 183},
      {"Right Alt", 184},
      {"Pause", 197},
      {"Home", 199},
      {"Up", 200},
      {"PageUp", 201},
      {"Left", 203},
      {"Right", 205},
      {"End", 207},
      {"Down", 208},
      {"PageDown", 209},
      {"Insert", 210},
      {"Delete", 211},
      {"Left GUI", 219},
      {"Right GUI", 220},
      {"Application", 221},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::detail::dikFromScancodeName(c.name), c.dik) << c.name;
}

// Zero can stand for "no code" because the real codes start at 1, with Escape.
TEST(KitKeymapTest, KeysWithoutACodeAndNonsenseGiveZero) {
  for (const char* name : {"F24", "Keypad A", "", "No Such Key"}) {
    EXPECT_EQ(kit::detail::dikFromScancodeName(name), 0) << name;
  }
  // Kept out of the loop: nullptr has a type of its own, and the braced list could then no longer
  // deduce const char*.
  EXPECT_EQ(kit::detail::dikFromScancodeName(nullptr), 0);
  // SDL's scancodes run from 0 (unknown) to 511, so -1 and 512 are the nearest values outside the
  // range.
  for (const int scancode : {-1, 0, 512, 100000}) {
    EXPECT_EQ(kit::detail::dikFromScancode(scancode), 0) << scancode;
  }
}

// One set collects the codes of all four rows, so a clash between rows fails as well as one within
// a row.
TEST(KitKeymapTest, LettersAndDigitsHaveCodesOfTheirOwn) {
  std::set<int> codes;
  for (const char* row : {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "1234567890"}) {
    for (const char* key = row; *key; ++key) {
      // The lookup takes a C string, so each character gets its own terminator.
      const char name[2] = {*key, 0};
      const int dik = kit::detail::dikFromScancodeName(name);
      EXPECT_GT(dik, 0) << name;
      // insert reports false for a code already present; the message names the later key of the
      // pair.
      EXPECT_TRUE(codes.insert(dik).second) << name;
    }
  }
  // The keyboard's rows run on in order.
  EXPECT_EQ(kit::detail::dikFromScancodeName("E"), 18);
  EXPECT_EQ(kit::detail::dikFromScancodeName("S"), 31);
}

// These are SDL scancodes, not DirectInput codes: 57 is Caps Lock here but Space in the table
// above, and 44 is Space here but Z there.
TEST(KitKeymapTest, ModeKeysAreNotAnyKey) {
  EXPECT_TRUE(kit::detail::isModeKey(57));    // Caps Lock (SDL 57)
  EXPECT_TRUE(kit::detail::isModeKey(136));   // Katakana/Hiragana (SDL international 2)
  EXPECT_TRUE(kit::detail::isModeKey(148));   // Zenkaku/Hankaku (SDL lang 5)
  EXPECT_FALSE(kit::detail::isModeKey(29));   // Z
  EXPECT_FALSE(kit::detail::isModeKey(44));   // Space
  // Directly after 136, so a check by range could easily take it in.
  EXPECT_FALSE(kit::detail::isModeKey(137));  // Yen types a character
}

}  // namespace
