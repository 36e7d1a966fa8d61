// The per-frame JSON-lines state log of the runner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Giant;

std::string frameLogLine(int32_t frameNumber, int32_t skyPhase, const Giant& giant,
                         const std::vector<std::string>& sounds);
std::string epitaphLogLine(int epitaphFrame);
std::string endLogLine(int32_t frames, int epitaphFrames, int exitCode);
