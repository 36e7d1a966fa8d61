// The game played and recorded into a replay file, and a replay shown in the
// window. Both return the exit status: 2 with a one-line message before the
// window opens for a file that cannot be written or read, 1 when the game
// could not be recorded whole or the replay went otherwise than recorded.
#pragma once

#include "program/command_line.h"

int playAndRecord(const LaunchOptions& options);  // into options.recordPath
int showReplay(const LaunchOptions& options);     // from options.replayPath
