#include "enemies/enemy.h"

bool Enemy::update() {
  switch (state) {
    default:
      return false;  // an unknown state does nothing and stays
  }
}
