// Scenarios with the largest and smallest 32-bit values in every field: the
// fields wrap around as two's-complement numbers, so each run goes to its
// frame limit and exits 0, and the sanitizer build reports nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "effects/effect_kinds.h"
#include "enemies/enemy_states.h"
#include "tests/test_support.h"

namespace {

constexpr int kFrames = 200;
const std::string kMin = std::to_string(INT32_MIN);
const std::string kMax = std::to_string(INT32_MAX);
const std::string kUnsignedMax = std::to_string(UINT32_MAX);

const std::string kZHeld = "0-9999999999 Z\n";

// The four attacks in turn, 24 frames each, so the close blows, the blasts
// and the shock wave all meet the extreme records.
std::string attacksInTurn() {
  std::string keys;
  for (int first = 1; first <= kFrames; first += 24) {
    keys += std::to_string(first) + "-" + std::to_string(first + 23) + " " +
            "ZXCV"[(first / 24) % 4] + "\n";
  }
  return keys;
}

struct ExtremeCase {
  std::string name;
  std::string scenario;
  std::string keys;
};

void PrintTo(const ExtremeCase& c, std::ostream* out) { *out << c.name; }

// Records of one state or kind: each signed field alone at its minimum and at
// its maximum, then all of them at once at each end.
std::string extremeRecords(const std::string& type, const std::string& value,
                           const std::vector<std::string>& fields, const std::string& extra) {
  std::string records;
  const auto add = [&](const std::string& values) {
    records +=
        std::string(records.empty() ? "" : ",") + "{\"" + type + "\":" + value + values + "}";
  };
  for (const std::string& limit : {kMin, kMax}) {
    std::string all;
    for (const std::string& field : fields) {
      add(",\"" + field + "\":" + limit);
      all += ",\"" + field + "\":" + limit;
    }
    add(all);
  }
  if (!extra.empty()) add(extra);
  return records;
}

std::vector<ExtremeCase> extremeCases() {
  // As they were reported, Z held.
  std::vector<ExtremeCase> cases = {
      {"ReportedArrow",
       R"({"enemies":[{"state":"Arrow","x":2147483647,"y":2147483647,"vx":2147483647,"vy":2147483647}]})",
       kZHeld},
      {"ReportedFlung",
       R"({"enemies":[{"state":"Flung","x":2147483000,"vx":2147483647,"vy":-2147483648,"timer":2147483647}]})",
       kZHeld},
      {"ReportedBruteLeap",
       R"({"enemies":[{"state":"BruteLeap","x":100,"y":100,"vx":-2147483648,"vy":2147483647,"hp":-2147483648}]})",
       kZHeld},
      {"ReportedGiantHp", R"({"giantHp":-2147483648})", kZHeld},
      {"ReportedFadeCounter", R"({"fadeCounter":-2147483648})", kZHeld},
      {"ReportedFrameNumber", R"({"frameNumber":2147483647})", kZHeld},
      {"ReportedShockWave", R"({"effects":[{"kind":"ShockWave","counter":2147483647}]})", kZHeld},
      {"ReportedSoul", R"({"effects":[{"kind":"Soul","counter":2147483647,"vy":2147483647}]})",
       kZHeld},
      {"ReportedSummoner", R"({"enemies":[{"state":"Summoner","timer":2147483647}]})", kZHeld},
      {"ReportedBruteSlash", R"({"enemies":[{"state":"BruteSlash","timer":2147483647}]})", kZHeld},
      {"ReportedFlyerFall", R"({"enemies":[{"state":"FlyerFall","y":2147483647,"vy":2147483647}]})",
       kZHeld},
  };

  const std::string keys = attacksInTurn();
  cases.push_back({"TopLevelMinimums",
                   "{\"giantHp\":" + kMin + ",\"fadeCounter\":" + kMin + ",\"killCount\":0}",
                   keys});
  cases.push_back({"TopLevelMaximums",
                   "{\"frameNumber\":" + kMax + ",\"giantHp\":" + kMax +
                       ",\"fadeCounter\":" + kMax + ",\"killCount\":" + kUnsignedMax + "}",
                   keys});

  const std::vector<std::string> enemyFields = {"x", "y", "timer", "hp", "vx", "vy"};
  for (const EnemyStateEntry& state : kEnemyStates) {
    cases.push_back({state.name,
                     "{\"enemies\":[" +
                         extremeRecords("state", "\"" + std::string(state.name) + "\"", enemyFields,
                                        ",\"animCounter\":" + kUnsignedMax) +
                         "]}",
                     keys});
  }
  cases.push_back(
      {"UnknownStates", "{\"enemies\":[{\"state\":" + kMin + "},{\"state\":" + kMax + "}]}", keys});

  const std::vector<std::string> effectFields = {"delay", "counter", "x", "y", "vx", "vy"};
  // Each kind's records fly among soldiers and brutes they may strike.
  const std::string targets =
      R"({"state":"Walk","x":300,"y":208},{"state":"Flyer","x":260,"y":60,"vx":-1},)"
      R"({"state":"BruteHop","x":300,"y":150})";
  for (const EffectKindEntry& kind : kEffectKinds) {
    cases.push_back({kind.name,
                     "{\"enemies\":[" + targets + "],\"effects\":[" +
                         extremeRecords("kind", "\"" + std::string(kind.name) + "\"", effectFields, "") +
                         "]}",
                     keys});
  }
  cases.push_back({"UnknownKind", "{\"effects\":[{\"kind\":" + kUnsignedMax + "}]}", keys});
  return cases;
}

class ExtremeValues : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeValues, RunToTheFrameLimitCleanly) {
  const ExtremeCase& c = GetParam();
  const SimRun run = runSim(c.scenario, c.keys, kFrames);
  EXPECT_EQ(run.exitCode, 0) << c.scenario;
  EXPECT_EQ(run.errors, "") << c.scenario;
  ASSERT_EQ(run.lines.size(), size_t{kFrames} + 1) << c.scenario;
  EXPECT_EQ(run.end()["end"]["exit"], 0);
}

// The frame number wraps to the smallest value on the last frame; the
// epitaph divides it into days and shows them.
TEST(WrappedFrameNumber, TheEpitaphShowsItsDays) {
  const SimRun run =
      runSim(R"({"frameNumber":2147483646,"giantHp":-1,"fadeCounter":2})", kZHeld, -1);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.end()["end"]["frames"], INT32_MIN);
  EXPECT_GT(run.end()["end"]["epitaphFrames"], 300);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ExtremeValues, ::testing::ValuesIn(extremeCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
