#include "effects/effect.h"

bool Effect::update() {
  switch (kind) {
    default:
      return true;  // an unknown kind ends at once
  }
}
