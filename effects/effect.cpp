#include "effects/effect.h"

#include <string>

#include "state/battle_state.h"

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

void updateEffects() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < battle->effectList.size(); ++i) {
    if (battle->effectList[i].update()) continue;
    if (kept != i) battle->effectList[kept] = battle->effectList[i];
    ++kept;
  }
  battle->effectList.erase(battle->effectList.begin() + static_cast<std::ptrdiff_t>(kept),
                           battle->effectList.end());
}

void clearEffects() {
  battle->effectList.clear();
  battle->effectList.shrink_to_fit();
}
