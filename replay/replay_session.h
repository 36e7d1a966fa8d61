// The game played and recorded into a replay file, and a replay shown in the
// window. Both return the exit status: 2 with a one-line message before the
// window opens for a file that cannot be written or read, 1 when the game
// could not be recorded whole or the replay went otherwise than recorded.
#pragma once

#include <string>

#include "game/play_options.h"

int playAndRecord(const std::string& path, const PlayOptions& options);  // records into path
int showReplay(const std::string& path, const PlayOptions& options);     // shows path's game
