#include "enemies/behaviours.h"

bool Enemy::update() {
  switch (state) {
    case Walk:
      return updateWalk(*this);
    case Flung:
      return updateFlung(*this);
    case Shoot:
      return updateShoot(*this);
    case Arrow:
      return updateArrow(*this);
    case Flyer:
      return updateFlyer(*this);
    case FlyerFall:
      return updateFlyerFall(*this);
    case Summoner:
      return updateSummoner(*this);
    case BruteRun:
      return updateBruteRun(*this);
    case BruteHop:
      return updateBruteHop(*this);
    case BruteLeap:
      return updateBruteLeap(*this);
    case BruteSlash:
      return updateBruteSlash(*this);
    case BruteKnockback:
      return updateBruteKnockback(*this);
    default:
      return false;  // an unknown state does nothing and stays
  }
}
