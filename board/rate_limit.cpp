#include "board/rate_limit.h"

namespace {

constexpr int64_t kMinuteMs = 60'000;

}  // namespace

std::optional<int64_t> overRateLimit(RateLimit& limit, const std::string& who, int64_t nowMs) {
  std::lock_guard lock(limit.lock);
  // Windows older than a minute are forgotten, so the map holds only the
  // last minute's clients.
  if (nowMs - limit.lastSweepMs > kMinuteMs) {
    std::erase_if(limit.windows,
                  [&](const auto& entry) { return nowMs - entry.second.startMs >= kMinuteMs; });
    limit.lastSweepMs = nowMs;
  }
  RateLimit::Window& window = limit.windows[who];
  if (nowMs - window.startMs >= kMinuteMs) window = {nowMs, 0};
  if (window.count >= limit.perMinute) {
    return (window.startMs + kMinuteMs - nowMs + 999) / 1000;
  }
  window.count += 1;
  return std::nullopt;
}
