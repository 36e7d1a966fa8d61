// Key positions by their W3C KeyboardEvent.code names ("KeyZ", "Semicolon",
// "ArrowLeft"), as the page and the settings name them, and their places in
// the game's key state.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/kit.h"

// The key-state codes of the four attacks' keys, in the order Z, X, C, V.
using AttackKeys = std::array<int, 4>;
constexpr AttackKeys kDesignedAttackKeys = {kKeyZ, kKeyX, kKeyC, kKeyV};

// The key-state code of a position; case-insensitive, a bare letter or digit
// is that key ("a" is KeyA, "1" Digit1). Nothing for an unknown name and for
// F11, the fullscreen switch.
std::optional<int> keyPositionCode(const std::string& name);
// The position's W3C name, and what a US keyboard prints on it ("Z", ";").
std::string keyPositionName(int code);
std::string usKeyLabel(int code);

// "KEY,KEY,KEY,KEY": four different positions for the attacks, in their order.
// On a mistake, nothing, with what is wrong in `error`.
std::optional<AttackKeys> parseAttackKeys(const std::string& text, std::string& error);
