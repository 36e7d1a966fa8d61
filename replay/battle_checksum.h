// A fingerprint of the battle's state after a frame, so that a replay which
// goes its own way is caught at the first frame where it differs.
#pragma once

#include <cstdint>

struct Battle;

// 64-bit FNV-1a over the checksummed values of state/battle_fields.h: the
// frame number, hit points, kill count, fade counter, the giant's attack
// timers and every field of every enemy, queued enemy and effect, in list
// order, each list preceded by its length. The same on every
// machine: each number goes in as eight little-endian bytes.
uint64_t battleChecksum(const Battle& battle);
