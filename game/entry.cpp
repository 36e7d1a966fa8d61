#include "game/entry.h"

#include "assets/sound_cache.h"
#include "game/ending.h"
#include "game/frame.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

// Reads the keyboard, then the window; both always run.
bool loopTestPasses() {
  const int keys = ReadKeyboardState(battle->keyState.data());
  const int messages = PumpMessages();
  return keys == 0 && messages == 0;
}

}  // namespace

int runTorvak(const RunHooks& hooks, const PlayOptions& options) {
  SetLogFileOutput(0);
  SetWindowTitle("Torvak");
  ChangeWindowMode(options.fullscreen ? 0 : 1);
  SetScreenMode(kScreenWidth, kScreenHeight, 16, 60);
  if (InitKit() == -1) return -1;
  if (SetDrawTarget(kBackBuffer) != 0) return -1;
  SetColorKey(255, 0, 255);
  SetPresentSync(0);

  {
    resetBattleState();  // a fresh battle, whatever a run before this one left
    if (hooks.beforeMusic) hooks.beforeMusic(battle->giant, battle->frameNumber, battle->skyPhase);
    SoundRef musicTrack = acquireSound(kBattleMusic);
    StartSound(musicTrack.get().handle, kPlayLooping, 1);

    bool running = loopTestPasses();
    while (running) {
      runFrame(hooks.spawnScheduleOn, options.comforts);
      if (hooks.framePresented) {
        hooks.framePresented(battle->frameNumber, battle->skyPhase, battle->giant);
      }
      running = battle->fadeCounter != 0 && loopTestPasses();
    }
    if (hooks.loopEnded) hooks.loopEnded();

    const bool waitedForKey =
        runEpitaphScreen(battle->frameNumber, battle->giant, hooks.epitaphFramePresented,
                         options.comforts.englishEpitaph);
    if (hooks.epitaphEnded) hooks.epitaphEnded(waitedForKey);

    EndKit();
    // The music is released here, after the kit has ended; the battle's
    // pictures at the next run's reset or at exit.
  }
  return 0;
}
