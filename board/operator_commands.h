// The operator's commands over the board's database: hide and show runs and
// players, list a player's runs, verify every stored run again.
#pragma once

#include "board/board_options.h"
#include "board/store.h"

// The exit status: 0, or 1 with a line on standard error.
int runOperatorCommand(const BoardOptions& options, Store& store);
