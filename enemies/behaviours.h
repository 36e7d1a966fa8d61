// One function per enemy state, named by its entry in enemies/enemy_states.h:
// each moves, draws and acts for one frame and returns true when the record
// is to be removed.
#pragma once

#include "assets/sound_cache.h"
#include "enemies/enemy.h"
#include "platform/kit.h"

bool updateWalk(Enemy& enemy);
bool updateFlung(Enemy& enemy);
bool updateShoot(Enemy& enemy);
bool updateArrow(Enemy& enemy);
bool updateFlyer(Enemy& enemy);
bool updateFlyerFall(Enemy& enemy);
bool updateSummoner(Enemy& enemy);
bool updateBruteRun(Enemy& enemy);
bool updateBruteHop(Enemy& enemy);
bool updateBruteLeap(Enemy& enemy);
bool updateBruteSlash(Enemy& enemy);
bool updateBruteKnockback(Enemy& enemy);
