// The program's command line, in the manner of GNU programs.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "program/launch_options.h"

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
