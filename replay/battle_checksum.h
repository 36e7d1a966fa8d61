// A fingerprint of the battle's state after a frame, so that a replay which
// goes its own way is caught at the first frame where it differs.
#pragma once

#include <cstdint>

struct Battle;

// 64-bit FNV-1a over what state/battle_fields.h marks checksummed, in its
// order: the entries of kBattleFields, a record as its fieldNumbers, each list
// of records preceded by its length. The same on every machine: each number
// goes in as eight little-endian bytes.
uint64_t battleChecksum(const Battle& battle);
