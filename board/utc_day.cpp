/*
 * Converts between milliseconds since 1970 and UTC calendar text, and picks the day whose board a
 * run enters. dayOf and dayStartMs work in opposite directions, and isoTime uses both: it
 * subtracts the start of the day to get the time within it. dailyBoardOf tests a run against the
 * window that begins at each day's dayStartMs.
 */
#include "board/utc_day.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int64_t kDayMs = 86'400'000;

}  // namespace

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string dayOf(int64_t ms) {
  using namespace std::chrono;
  // Integer division rounds toward zero, so a negative ms is shifted first to round down: -1
  // becomes -86400000 / 86400000 = -1, which is 1969-12-31.
  const year_month_day date{sys_days{days{ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  return text;
}

std::string isoTime(int64_t ms) {
  const int64_t start = *dayStartMs(dayOf(ms));
  const int64_t second = (ms - start) / 1000;
  char text[16];
  std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", int(second / 3600), int(second / 60 % 60),
                int(second % 60));
  return dayOf(ms) + text;
}

std::optional<int64_t> dayStartMs(const std::string& day) {
  using namespace std::chrono;
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
  // A fourth conversion means something follows the day number, as in "2024-01-1x", so only a
  // count of 3 passes.
  if (std::sscanf(day.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  const year_month_day date{year{y}, month{m}, std::chrono::day{d}};
  if (!date.ok() || y < 1970) return std::nullopt;
  return int64_t{sys_days{date}.time_since_epoch().count()} * kDayMs;
}

std::optional<std::string> dailyBoardOf(const std::vector<std::string>& daysOfSeed,
                                        int64_t submittedMs, int32_t frames) {
  for (const std::string& day : daysOfSeed) {
    const std::optional<int64_t> start = dayStartMs(day);
    if (!start) continue;
    const int64_t playedMs = int64_t{frames} * 1000 / 60;
    // The first day that fits wins. With 36000 frames playedMs is 600000, so the run fits from
    // 00:10 that day until just before 01:00 the next.
    if (submittedMs < *start + kDayMs + 3'600'000 && submittedMs >= *start + playedMs) return day;
  }
  return std::nullopt;
}
