// The daily board's rule, and the days and times the board writes, at their
// edges: which day's board a run enters, if any.
#include <gtest/gtest.h>

#include "board/utc_day.h"

namespace {

constexpr int64_t kHourMs = 3'600'000;
constexpr int64_t kDec19 = 1'797'638'400'000;  // 2026-12-19T00:00:00Z

TEST(DailyRule, ARunEntersTheBoardOfTheDayWhoseSeedItPlayed) {
  struct Case {
    const char* what;
    std::vector<std::string> days;  // the days whose seed the run played
    // The arrival time in milliseconds since 1970, UTC.
    int64_t sentMs;
    int32_t frames;
    std::optional<std::string> board;
  };
  const int64_t played = 3600 * 1000 / 60;  // 3,600 frames take a minute
  // A board takes runs from its day's midnight until just before 25 hours later, and no sooner
  // after midnight than the frames take at 60 a second. With zero frames, the day-before case is
  // refused for its time alone. At 02:00 on the 19th the board of the 18th has been closed for an
  // hour, so the 19th is chosen. 2,160,000 frames last ten hours, but only nine have passed.
  const Case cases[] = {
      {"sent once its frames could be played", {"2026-12-19"}, kDec19 + played, 3600,
       "2026-12-19"},
      {"sent a millisecond too soon", {"2026-12-19"}, kDec19 + played - 1, 3600, std::nullopt},
      {"sent at the day's end", {"2026-12-19"}, kDec19 + 24 * kHourMs, 3600, "2026-12-19"},
      {"sent in the hour's grace", {"2026-12-19"}, kDec19 + 25 * kHourMs - 1, 3600,
       "2026-12-19"},
      {"sent after the grace", {"2026-12-19"}, kDec19 + 25 * kHourMs, 3600, std::nullopt},
      {"sent the day before", {"2026-12-19"}, kDec19 - 1, 0, std::nullopt},
      {"a seed no day has", {}, kDec19 + kHourMs, 3600, std::nullopt},
      {"a seed two days drew: the one it fits", {"2026-12-18", "2026-12-19"},
       kDec19 + 2 * kHourMs, 3600, "2026-12-19"},
      {"ten hours of frames early in the day", {"2026-12-19"}, kDec19 + 9 * kHourMs,
       2'160'000, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dailyBoardOf(c.days, c.sentMs, c.frames), c.board) << c.what;
  }
}

TEST(DailyRule, DaysAndTimesAreWrittenInUtc) {
  EXPECT_EQ(dayOf(kDec19), "2026-12-19");
  EXPECT_EQ(dayOf(kDec19 - 1), "2026-12-18");
  // 61,999 ms is 1 minute and 1.999 seconds; the part below a second is dropped, not rounded.
  EXPECT_EQ(isoTime(kDec19 + 13 * kHourMs + 61'999), "2026-12-19T13:01:01Z");
  EXPECT_EQ(dayStartMs("2026-12-19"), kDec19);
  EXPECT_EQ(dayOf(*dayStartMs("2028-02-29")), "2028-02-29");
  // The calendar is checked as well as the shape: 2026 is no leap year, and a one-digit month,
  // trailing text or a day before 1970 gives no value.
  for (const char* notADay : {"2026-02-29", "2026-13-01", "2026-12-32", "2026-1-01", "today",
                              "2026-12-19x", "", "1969-12-31"}) {
    EXPECT_FALSE(dayStartMs(notADay).has_value()) << notADay;
  }
}

}  // namespace
