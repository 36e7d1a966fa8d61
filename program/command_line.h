// The program's command line, in the manner of GNU programs.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "game/play_options.h"
#include "program/key_positions.h"

// What the player asked for when starting the game; the defaults are a plain
// start. The settings file fills the same fields first.
struct LaunchOptions {
  PlayOptions play;
  std::string recordPath;  // --record FILE: play and record the game into it
  std::string replayPath;  // --replay FILE, or a bare FILE: show the game recorded in it
  AttackKeys attackKeys = kDesignedAttackKeys;  // --keys: the positions of the four attacks
  int musicVolume = 100;                        // percent
  int soundVolume = 100;
};

// What the player's keyboard prints at a key-state position, as the window
// system says; empty when no display can say.
using KeyLabeler = std::function<std::string(int code)>;

// Reads the arguments into options. Returns the exit status when the program
// should stop here instead of playing: 0 after --help or --version, 2 after a
// mistake (told on err, with the usage). The help names the attack keys
// through nameKey where it can; nothing else touches a display.
std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchOptions& options,
                                    std::ostream& out, std::ostream& err,
                                    const KeyLabeler& nameKey = {});

// The help's line on the attack keys.
std::string attackKeysHelp(const AttackKeys& keys, const KeyLabeler& nameKey);
