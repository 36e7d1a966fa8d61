#pragma once

#include "input/input_error.h"

// A bad option or an unreadable or malformed input file; the runner prints
// the message on one line and exits with status 2 before the game starts.
using SimInputError = InputError;
