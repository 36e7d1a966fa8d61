// Frame and start-up costs of the real game on the headless kit, drawing
// included. Run from the data folder: ../build/torvak-bench
//
// Each frame case replays one fixed stretch of a battle from a snapshot, with
// the generator reseeded, in whole stretches, so every repetition and every
// build measures the same frames.
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/sound_cache.h"
#include "game/crowd.h"
#include "game/frame.h"
#include "game/screen_dressing.h"
#include "game/spawn_schedule.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "state/battle_state.h"

namespace {

constexpr uint32_t kSeed = 7;

void startKit() {
  kit::UseHeadless(true);
  kit::SetRandomSeed(kSeed);
  InitKit();
  SetDrawTarget(kBackBuffer);
  SetColorKey(255, 0, 255);
}

// Holds one attack key after another, as a busy player would.
void pressAttackKeys(int32_t frameNumber) {
  battle->keyState.fill(0);
  battle->keyState[kKeyZ + (frameNumber / 24) % 4] = 1;
}

// The generator is reseeded with every snapshot taken or restored.
Battle takeSnapshot() {
  kit::SetRandomSeed(kSeed);
  return *battle;
}

void restore(const Battle& snapshot) {
  *battle = snapshot;
  kit::SetRandomSeed(kSeed);
  kit::TakeStartedSounds();  // the headless kit lists every start until asked
}

// Plays `stretch` frames from the snapshot, again and again while measured,
// always whole stretches; reports the mean number of live enemies per
// measured frame.
void replay(benchmark::State& state, const Battle& start, int stretch, bool spawnScheduleOn) {
  restore(start);
  // One untimed stretch first: the sound cues load on their first play.
  for (int i = 0; i < stretch; ++i) {
    pressAttackKeys(battle->frameNumber);
    runFrame(spawnScheduleOn);
  }
  restore(start);
  double enemies = 0;
  while (state.KeepRunningBatch(stretch)) {
    for (int i = 0; i < stretch; ++i) {
      pressAttackKeys(battle->frameNumber);
      runFrame(spawnScheduleOn);
      enemies += static_cast<double>(battle->enemyList.size());
    }
    state.PauseTiming();
    restore(start);
    state.ResumeTiming();
  }
  state.counters["enemies"] = benchmark::Counter(enemies, benchmark::Counter::kAvgIterations);
}

// The typical case's stretch starts after these frames of play.
constexpr int kTypicalStart = 3000;

// Frames 3001 to 4800 (one whole arrival cycle) of a seeded normal game with
// the attack keys held in turn; the giant cannot die.
void BM_FrameTypical(benchmark::State& state) {
  startKit();
  resetBattleState();
  battle->giantHp = kUndyingHp;
  for (int i = 0; i < kTypicalStart; ++i) {
    pressAttackKeys(battle->frameNumber);
    runFrame();
  }
  {
    const Battle start = takeSnapshot();
    replay(state, start, kArrivalCycleFrames, true);
  }
  battle.reset();  // its pictures go while the kit runs
  EndKit();
}

// A crowd of the given size for 60 frames, in which summoners and shooters
// add only a few records, so the field holds about that many throughout.
void BM_FrameCrowd(benchmark::State& state) {
  startKit();
  resetBattleState();
  battle->giantHp = kUndyingHp;
  fillCrowd(static_cast<int>(state.range(0)));
  {
    const Battle start = takeSnapshot();
    replay(state, start, 60, false);
  }
  battle.reset();
  EndKit();
}

// The floor of every frame: sky, background, HUD and presentation.
void BM_FrameEmpty(benchmark::State& state) {
  startKit();
  resetBattleState();
  {
    const ImageRef background = acquirePicture(kBattlefieldPicture);
    int32_t skyPhase = 0;
    for (auto _ : state) {
      skyPhase = (skyPhase + 1) % kDayFrames;
      drawSky(skyPhase);
      drawBackground(background);
      drawHud();
      PresentFrame();
    }
  }
  battle.reset();
  EndKit();
}

// From the kit's start to the first presented frame, every asset decoded.
// The font list from fontconfig is read once per process, so only the first
// iteration pays for it.
void BM_Startup(benchmark::State& state) {
  for (auto _ : state) {
    startKit();
    resetBattleState();
    {
      std::vector<SoundRef> sounds;
      for (const SoundFile& sound : kSoundFiles) sounds.push_back(acquireSound(sound));
      const ImageRef epitaphBackground = acquirePicture(kEpitaphScenePicture);
      battle->enemyList.push_back(Enemy(kScreenWidth, kSoldierGroundY, Walk));
      battle->effectList.push_back(Effect(0, Soul));
      runFrame(false);
      state.PauseTiming();
      battle.reset();
      sounds.clear();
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
  // The music is decoded on two threads: count both, and the wall time.
  benchmark::RegisterBenchmark("BM_Startup", BM_Startup)
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime()
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
