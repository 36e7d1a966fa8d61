#include "effects/effect.h"

#include <cstddef>
#include <utility>

#include "effects/effect_kinds.h"
#include "state/battle_state.h"
#include "state/list_update.h"

namespace {
// Every kind's pictures, in the order of the kinds, which is the order in
// which they first load.
template <std::size_t... kind>
std::array<ImageRef, EffectKindCount> picturesOfTheKinds(std::index_sequence<kind...>) {
  return {acquirePicture(*kEffectKinds[kind].pictures)...};
}
}  // namespace

Effect::Effect(int32_t effectDelay, EffectKind effectKind)
    : kind(effectKind),
      delay(effectDelay),
      pictures(picturesOfTheKinds(std::make_index_sequence<EffectKindCount>{})) {}

void appendEffect(const Effect& effect) { battle->effectList.push_back(effect); }

// No effect makes an effect, so the list stays as it is during the pass.
void updateEffects() { updateAndRemoveFinished(battle->effectList); }

void clearEffects() {
  battle->effectList.clear();
  battle->effectList.shrink_to_fit();
}
