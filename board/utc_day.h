// Days and times in UTC, as the board writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

int64_t nowMs();                               // milliseconds since 1970
std::string dayOf(int64_t ms);                 // YYYY-MM-DD
std::string isoTime(int64_t ms);               // YYYY-MM-DDTHH:MM:SSZ
std::optional<int64_t> dayStartMs(const std::string& day);  // none unless a real YYYY-MM-DD

// The day whose board a run enters: its seed is that day's seed, it was sent
// before the day ended (with an hour's grace), and no sooner than its frames
// could have been played since the day began (60 a second).
std::optional<std::string> dailyBoardOf(const std::vector<std::string>& daysOfSeed,
                                        int64_t submittedMs, int32_t frames);
