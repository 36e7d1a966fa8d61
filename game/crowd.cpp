#include "game/crowd.h"

#include "game/entry.h"
#include "state/battle_state.h"

void fillCrowd(int n) {
  static const int32_t states[] = {Walk,      Shoot,    Flyer,     Summoner, BruteRun,
                                   BruteLeap, BruteHop, FlyerFall, Flung,    Arrow};
  battle->enemyList.clear();
  for (int i = 0; i < n; ++i) {
    const int32_t state = states[i % 10];
    Enemy enemy(220 + (i * 37) % 420, state == Flyer || state == Arrow ? 30 + (i * 13) % 120 : 208,
                state);
    enemy.vx = state == Flyer ? -1 : (state == Arrow ? -5 : 2);
    enemy.vy = -3;
    battle->enemyList.push_back(enemy);
  }
  battle->effectList.clear();
  for (int32_t delay = 60; delay <= 87; delay += 3) {
    Effect blast(delay, Blast);
    blast.counter = 50;  // they go off 10 to 37 frames into the stretch
    battle->effectList.push_back(blast);
  }
  battle->effectList.push_back(Effect(0, Beam));
  battle->effectList.push_back(Effect(0, ShockWave));
  Effect arrow(0, DeflectedArrow);
  arrow.x = 250;
  arrow.y = 100;
  arrow.vx = 6;
  battle->effectList.push_back(arrow);
  Effect soul(0, Soul);
  soul.y = 120;
  battle->effectList.push_back(soul);
}

int runCrowd(int n) {
  RunHooks hooks;
  hooks.beforeMusic = [n](Giant&, int32_t&, int32_t&) {
    battle->giantHp = 1 << 30;
    fillCrowd(n);
  };
  return runTorvak(hooks);
}
