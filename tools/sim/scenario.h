// A starting state for a run: counters, and enemies and effects on the field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScenarioEnemy {
  int32_t state = 0, x = 0, y = 0;
  std::optional<int32_t> timer, hp, vx, vy;
  std::optional<uint32_t> animCounter;
};

struct ScenarioEffect {
  uint32_t kind = 0;
  int32_t delay = 0;
  std::optional<int32_t> counter, x, y, vx, vy;
};

struct Scenario {
  std::optional<int32_t> frameNumber, giantHp, fadeCounter;
  std::optional<uint32_t> killCount;
  bool spawnSchedule = true;
  std::vector<ScenarioEnemy> enemies;
  std::vector<ScenarioEffect> effects;

  // Sets the program-wide state and fills the lists; frameNumber and skyPhase
  // are the entry point's.
  void apply(int32_t& frameNumber, int32_t& skyPhase) const;
};

// Throws SimInputError naming the file and the JSON position.
Scenario parseScenario(const std::string& text, const std::string& fileName);
Scenario loadScenario(const std::string& path);
