// What the player asked for when starting the game; the defaults are a plain
// start. Each field is filled by its option of program/options.h, from the
// settings file first and then from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/play_options.h"
#include "program/key_positions.h"

struct LaunchOptions {
  PlayOptions play;
  std::string recordPath;                       // play and record the game into it
  std::string replayPath;                       // show the game recorded in it
  std::optional<uint32_t> seed;                 // the generator's seed; else the clock's
  AttackKeys attackKeys = kDesignedAttackKeys;  // the positions of the four attacks
  int musicVolume = 100;                        // percent
  int soundVolume = 100;
};
