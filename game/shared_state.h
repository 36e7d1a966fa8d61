// The program-wide state that the giant, the enemies, the effects and the
// frame loop all touch.
#pragma once

#include <cstdint>

extern int32_t giantHp;       // also the width of the hit-point bar; never raised
extern uint32_t killCount;    // enemies defeated
extern uint8_t keyState[256]; // 1 while the key with that scan code is down

constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeyC = 46;
constexpr int kKeyV = 47;
