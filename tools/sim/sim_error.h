#pragma once

#include <stdexcept>

// A bad option or an unreadable or malformed input file; the runner prints
// the message on one line and exits with status 2 before the game starts.
struct SimInputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
