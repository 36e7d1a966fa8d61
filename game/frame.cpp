/*
 * Updates and draws the battle in one pass, so the order of calls is also the order of layers: the
 * death fade follows the HUD to cover it.
 */
#include "game/frame.h"

#include "effects/effect.h"
#include "enemies/enemy.h"
#include "game/ending.h"
#include "game/screen_dressing.h"
#include "game/spawn_schedule.h"
#include "platform/kit.h"
#include "state/battle_state.h"

void runFrame(bool spawnScheduleOn, const Comforts& comforts) {
  battle->skyPhase = (battle->skyPhase + 1) % kDayFrames;
  drawSky(battle->skyPhase);
  drawBackground(battle->backgroundImage);
  battle->giant.update();
  // The giant's update still runs under the previous frame number.
  battle->frameNumber += 1;
  if (spawnScheduleOn) runSpawnSchedule(battle->frameNumber);
  mergeSpawnQueue();
  updateEnemies();
  updateEffects();
  drawHud(comforts.reduceFlashing);
  updateDeathFade();
  PresentFrame();
}
