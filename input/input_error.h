#pragma once

#include <stdexcept>

// An unreadable or malformed input file (a key script, a scenario, a replay)
// or a bad option; the program prints the message on one line and exits with
// status 2 before the game starts.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
