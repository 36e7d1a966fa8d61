#include "game/entry.h"

#include "assets/image_cache.h"
#include "assets/sound_cache.h"
#include "effects/effect.h"
#include "enemies/enemy.h"
#include "game/ending.h"
#include "game/screen_dressing.h"
#include "game/shared_state.h"
#include "game/spawn_schedule.h"
#include "giant/giant.h"
#include "platform/kit.h"

namespace {

// Reads the keyboard, then the window; both always run.
bool loopTestPasses() {
  const int keys = ReadKeyboardState(keyState);
  const int messages = PumpMessages();
  return keys == 0 && messages == 0;
}

}  // namespace

int runTorvak(const RunHooks& hooks) {
  SetLogFileOutput(0);
  SetWindowTitle("Torvak");
  ChangeWindowMode(1);
  SetScreenMode(640, 240, 16, 60);
  if (InitKit() == -1) return -1;
  if (SetDrawTarget(-2) != 0) return -1;
  SetColorKey(255, 0, 255);
  SetPresentSync(0);

  {
    ImageRef backgroundImage = acquireImage("src/bg.png");
    Giant giant;
    int32_t skyPhase = 0;
    int32_t frameNumber = 0;
    if (hooks.beforeMusic) hooks.beforeMusic(giant, frameNumber, skyPhase);
    SoundRef musicTrack = acquireSound("src/hisou.ogg");
    StartSound(musicTrack.get().handle, 3, 1);

    bool running = loopTestPasses();
    while (running) {
      skyPhase = (skyPhase + 1) % 1530;
      drawSky(skyPhase);
      drawBackground(backgroundImage);
      giant.update();
      frameNumber += 1;
      if (hooks.spawnScheduleOn) runSpawnSchedule(frameNumber);
      mergeSpawnQueue();
      updateEnemies();
      updateEffects();
      drawHud();
      updateDeathFade();
      PresentFrame();
      if (hooks.framePresented) hooks.framePresented(frameNumber, skyPhase, giant);
      running = fadeCounter != 0 && loopTestPasses();
    }
    if (hooks.loopEnded) hooks.loopEnded();

    runEpitaphScreen(frameNumber, giant, hooks.epitaphFramePresented);

    EndKit();
    // musicTrack, the giant and the background are released here, in that
    // order, after the kit has ended.
  }
  return 0;
}
