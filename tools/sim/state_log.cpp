/*
 * Builds every log line as JSON text, ending in a newline. For a battle frame, frameLogLine walks
 * kBattleFields, and the type of each logged member picks the appendValue overload that prints it.
 * Nothing is kept between calls, and writing the lines out is left to the caller.
 */
#include "tools/sim/state_log.h"

#include <nlohmann/json.hpp>

#include "state/battle_fields.h"

namespace {

template <size_t N>
void appendNumbers(std::string& out, const std::array<int64_t, N>& numbers) {
  out += '[';
  for (size_t i = 0; i < N; ++i) {
    if (i) out += ',';
    out += std::to_string(numbers[i]);
  }
  out += ']';
}

void appendValue(std::string& out, int64_t number) { out += std::to_string(number); }

void appendValue(std::string& out, const Giant& giant) { appendNumbers(out, fieldNumbers(giant)); }

template <typename Record>
void appendValue(std::string& out, const std::vector<Record>& records) {
  // Each record becomes its own inner array, as in [[1,2],[3,4]]; an empty vector gives [].
  out += '[';
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    appendNumbers(out, fieldNumbers(records[i]));
  }
  out += ']';
}

}  // namespace

std::string frameLogLine(const Battle& battle, const std::vector<std::string>& sounds) {
  std::string out = "{";
  forEachBattleField([&](auto index) {
    constexpr auto field = std::get<index>(kBattleFields);
    // Decided at compile time, so a field without kLogged needs no appendValue overload for its
    // type.
    if constexpr ((field.use & kLogged) != 0) {
      out += '"';
      out += field.logName;
      out += "\":";
      appendValue(out, battle.*field.member);
      // The trailing comma is valid because "sounds" follows, as [] when none started.
      out += ',';
    }
  });
  out += "\"sounds\":" + nlohmann::json(sounds).dump() + "}\n";
  return out;
}

std::string epitaphLogLine(int epitaphFrame) {
  return "{\"epitaph\":" + std::to_string(epitaphFrame) + "}\n";
}

std::string endLogLine(int32_t frames, int epitaphFrames, int exitCode) {
  return "{\"end\":{\"frames\":" + std::to_string(frames) +
         ",\"epitaphFrames\":" + std::to_string(epitaphFrames) +
         ",\"exit\":" + std::to_string(exitCode) + "}}\n";
}
