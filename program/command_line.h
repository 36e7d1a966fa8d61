// The program's command line, in the manner of GNU programs.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// What the player asked for when starting the game; the defaults are a plain
// start.
struct LaunchOptions {
  bool fullscreen = false;
  std::string recordPath;  // --record FILE: play and record the game into it
  std::string replayPath;  // --replay FILE: show the game recorded in it
};

// Reads the arguments into options. Returns the exit status when the program
// should stop here instead of playing: 0 after --help or --version, 2 after a
// mistake (told on err, with the usage). Touches no display.
std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchOptions& options,
                                    std::ostream& out, std::ostream& err);
