#include "effects/effect.h"

#include "assets/asset_lifetime.h"

namespace {
std::vector<Effect> makeEffectList() {
  initAssetCaches();  // the caches must outlive every record
  return {};
}
}  // namespace

std::vector<Effect> effectList = makeEffectList();

Effect::Effect(int32_t effectDelay, EffectKind effectKind)
    : kind(effectKind),
      delay(effectDelay),
      beamEffectImages(acquireImageStrip("src/player_beam_effect.png", 6, 6, 256, 256)),
      blastImages(acquireImageStrip("src/player_beam_bom.png", 6, 6, 256, 256)),
      soulImages(acquireImageStrip("src/soul.png", 4, 4, 32, 32)) {}

void appendEffect(const Effect& effect) { effectList.push_back(effect); }

void updateEffects() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < effectList.size(); ++i) {
    if (effectList[i].update()) continue;
    if (kept != i) effectList[kept] = effectList[i];
    ++kept;
  }
  effectList.erase(effectList.begin() + static_cast<std::ptrdiff_t>(kept), effectList.end());
}

void clearEffects() {
  effectList.clear();
  effectList.shrink_to_fit();
}
