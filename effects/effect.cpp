#include "effects/effect.h"

#include "state/battle_state.h"
#include "state/list_update.h"

Effect::Effect(int32_t effectDelay, EffectKind effectKind)
    : kind(effectKind),
      delay(effectDelay),
      blastImages(acquirePicture(kBlastStrip)),
      soulImages(acquirePicture(kSoulStrip)) {}

void appendEffect(const Effect& effect) { battle->effectList.push_back(effect); }

// No effect makes an effect, so the list stays as it is during the pass.
void updateEffects() { updateAndRemoveFinished(battle->effectList); }

void clearEffects() {
  battle->effectList.clear();
  battle->effectList.shrink_to_fit();
}
