// The per-frame JSON-lines state log of the runner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Battle;

// The logged values of state/battle_fields.h, then the sounds started.
std::string frameLogLine(const Battle& battle, const std::vector<std::string>& sounds);
std::string epitaphLogLine(int epitaphFrame);
std::string endLogLine(int32_t frames, int epitaphFrames, int exitCode);
