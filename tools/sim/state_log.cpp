#include "tools/sim/state_log.h"

#include <nlohmann/json.hpp>

#include "effects/effect.h"
#include "enemies/enemy.h"
#include "game/ending.h"
#include "giant/giant.h"
#include "state/battle_state.h"

namespace {

void appendNumbers(std::string& out, std::initializer_list<int64_t> numbers) {
  out += '[';
  bool first = true;
  for (int64_t n : numbers) {
    if (!first) out += ',';
    out += std::to_string(n);
    first = false;
  }
  out += ']';
}

void appendEnemies(std::string& out, const std::vector<Enemy>& enemies) {
  out += '[';
  for (size_t i = 0; i < enemies.size(); ++i) {
    const Enemy& e = enemies[i];
    if (i) out += ',';
    appendNumbers(out, {e.state, e.timer, e.hp, e.x, e.y, e.vx, e.vy, e.animCounter});
  }
  out += ']';
}

}  // namespace

std::string frameLogLine(int32_t frameNumber, int32_t skyPhase, const Giant& giant,
                         const std::vector<std::string>& sounds) {
  std::string out = "{\"frame\":" + std::to_string(frameNumber) +
                    ",\"sky\":" + std::to_string(skyPhase) + ",\"hp\":" + std::to_string(giantHp) +
                    ",\"kills\":" + std::to_string(killCount) +
                    ",\"fade\":" + std::to_string(fadeCounter) + ",\"giant\":";
  appendNumbers(out, {giant.pTimer, giant.needleTimer, giant.beamTimer, giant.clapTimer});
  out += ",\"enemies\":";
  appendEnemies(out, enemyList);
  out += ",\"queue\":";
  appendEnemies(out, spawnQueue);
  out += ",\"effects\":[";
  for (size_t i = 0; i < effectList.size(); ++i) {
    const Effect& e = effectList[i];
    if (i) out += ',';
    appendNumbers(out, {e.kind, e.counter, e.delay, e.x, e.y, e.vx, e.vy});
  }
  out += "],\"sounds\":" + nlohmann::json(sounds).dump() + "}\n";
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
