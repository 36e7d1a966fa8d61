// Frame and start-up costs of the real game on the headless kit, drawing
// included. Run from the data folder: ../build/torvak-bench
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "assets/sound_cache.h"
#include "effects/effect.h"
#include "enemies/enemy.h"
#include "game/ending.h"
#include "game/frame.h"
#include "game/screen_dressing.h"
#include "game/shared_state.h"
#include "platform/kit.h"
#include "platform/kit_control.h"

namespace {

const char* const kSounds[] = {
    "src/hisou.ogg",           "src/ta_ta_warekie02.mp3",          "src/sen_ge_gun_syouon01.mp3",
    "src/sen_ka_ya01.mp3",     "src/sen_ka_hamono_syupin01.mp3",   "src/sen_mi_lasergun04.mp3",
    "src/sen_ge_sgun01.mp3",   "src/sen_ka_daiken_utiai01.mp3",    "src/sen_ge_hasai02.mp3",
    "src/sen_mi_lasergun01.mp3"};

void startKit() {
  kit::UseHeadless(true);
  kit::SetRandomSeed(7);
  InitKit();
  SetDrawTarget(-2);
  SetColorKey(255, 0, 255);
}

void resetBattleState() {
  enemyList.clear();
  spawnQueue.clear();
  effectList.clear();
  giantHp = 640;
  killCount = 0;
  fadeCounter = 655;
  std::memset(keyState, 0, sizeof keyState);
}

// Holds one attack key after another, as a busy player would.
void pressAttackKeys(int32_t frameNumber) {
  std::memset(keyState, 0, sizeof keyState);
  keyState[kKeyZ + (frameNumber / 24) % 4] = 1;
}

// A field of n enemies spread over every lasting state, and effects flying.
void fillCrowd(int n) {
  static const int32_t states[] = {Walk, Shoot, Flyer, Summoner, BruteRun, BruteLeap, BruteHop,
                                   FlyerFall, Flung, Arrow};
  enemyList.clear();
  for (int i = 0; i < n; ++i) {
    const int32_t state = states[i % 10];
    Enemy enemy(220 + (i * 37) % 420, state == Flyer || state == Arrow ? 30 + (i * 13) % 120 : 208,
                state);
    enemy.vx = state == Flyer ? -1 : (state == Arrow ? -5 : 2);
    enemy.vy = -3;
    enemyList.push_back(enemy);
  }
  effectList.clear();
  for (int32_t delay = 60; delay <= 87; delay += 3) effectList.push_back(Effect(delay, Blast));
  Effect arrow(0, DeflectedArrow);
  arrow.x = 250;
  arrow.y = 100;
  arrow.vx = 6;
  effectList.push_back(arrow);
}

void BM_FrameTypical(benchmark::State& state) {
  startKit();
  resetBattleState();
  {
    auto battle = std::make_unique<Battle>();
    giantHp = 1 << 30;  // a giant that outlasts the measurement
    // Let the field fill up as in a normal game first.
    for (int i = 0; i < 3000; ++i) {
      pressAttackKeys(battle->frameNumber);
      runFrame(*battle);
    }
    for (auto _ : state) {
      pressAttackKeys(battle->frameNumber);
      runFrame(*battle);
    }
    state.counters["enemies"] = static_cast<double>(enemyList.size());
    resetBattleState();
  }
  EndKit();
}

void BM_FrameCrowd(benchmark::State& state) {
  const int crowd = static_cast<int>(state.range(0));
  startKit();
  resetBattleState();
  {
    auto battle = std::make_unique<Battle>();
    giantHp = 1 << 30;
    fillCrowd(crowd);
    int frames = 0;
    for (auto _ : state) {
      pressAttackKeys(battle->frameNumber);
      runFrame(*battle, false);
      if (++frames % 120 == 0) {  // keep the crowd at its size
        state.PauseTiming();
        fillCrowd(crowd);
        state.ResumeTiming();
      }
    }
    resetBattleState();
  }
  EndKit();
}

void BM_FrameEmpty(benchmark::State& state) {
  startKit();
  resetBattleState();
  {
    const ImageRef background = acquireImage("src/bg.png");
    int32_t skyPhase = 0;
    for (auto _ : state) {
      skyPhase = (skyPhase + 1) % 1530;
      drawSky(skyPhase);
      drawBackground(background);
      drawHud();
      PresentFrame();
    }
  }
  EndKit();
}

// From the kit's start to the first presented frame, every asset decoded.
void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    startKit();
    resetBattleState();
    {
      auto battle = std::make_unique<Battle>();
      std::vector<SoundRef> sounds;
      for (const char* path : kSounds) sounds.push_back(acquireSound(path));
      enemyList.push_back(Enemy(640, 208, Walk));
      effectList.push_back(Effect(0, Soul));
      runFrame(*battle, false);
      state.PauseTiming();
      resetBattleState();
      sounds.clear();
      battle.reset();
    }
    EndKit();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_Frame/typical", BM_FrameTypical);
  benchmark::RegisterBenchmark("BM_Frame/crowd", BM_FrameCrowd)->Arg(200)->Arg(2000);
  benchmark::RegisterBenchmark("BM_Frame/empty", BM_FrameEmpty);
  benchmark::RegisterBenchmark("BM_Startup", BM_Startup)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
