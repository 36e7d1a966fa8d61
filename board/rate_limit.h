// Submissions a minute per client address and per player key, in memory only:
// the one place a client's address is kept, and only for the minute.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

struct RateLimit {
  int64_t perMinute = 10;
  std::mutex lock;
  struct Window {
    int64_t startMs = 0;
    int64_t count = 0;
  };
  std::unordered_map<std::string, Window> windows;
  int64_t lastSweepMs = 0;
};

// Counts one submission of who; over the limit, the seconds until the next
// is allowed (for Retry-After).
std::optional<int64_t> overRateLimit(RateLimit& limit, const std::string& who, int64_t nowMs);
