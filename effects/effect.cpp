#include "effects/effect.h"

#include <string>

#include "state/battle_state.h"
#include "state/list_update.h"

namespace {
// The paths as strings made once: a construction looks them up without first
// copying each literal into a temporary.
const std::string kBeamEffect = "src/player_beam_effect.png";
const std::string kBlast = "src/player_beam_bom.png";
const std::string kSoul = "src/soul.png";
}  // namespace

Effect::Effect(int32_t effectDelay, EffectKind effectKind)
    : kind(effectKind),
      delay(effectDelay),
      beamEffectImages(acquireImageStrip(kBeamEffect, 6, 6, 256, 256)),
      blastImages(acquireImageStrip(kBlast, 6, 6, 256, 256)),
      soulImages(acquireImageStrip(kSoul, 4, 4, 32, 32)) {}

void appendEffect(const Effect& effect) { battle->effectList.push_back(effect); }

// No effect makes an effect, so the list stays as it is during the pass.
void updateEffects() { updateAndRemoveFinished(battle->effectList); }

void clearEffects() {
  battle->effectList.clear();
  battle->effectList.shrink_to_fit();
}
