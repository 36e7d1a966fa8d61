// Everything the program asks of an effect kind, in one entry per kind: its
// name in scenarios, its update and the pictures it is drawn with. A new kind
// is its enumerator (effects/effect.h), its update and its entry here, with
// its pictures in assets/manifest.csv; the check at the end fails while the
// entry is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "assets/manifest.h"
#include "effects/effect.h"

// One frame of each kind, in effects/effect_update.cpp: moves, draws and
// strikes; true when the effect is finished.
bool updateBeam(Effect& beam);
bool updateBlast(Effect& blast);
bool updateShockWave(Effect& wave);
bool updateDeflectedArrow(Effect& arrow);
bool updateSoul(Effect& soul);

struct EffectKindEntry {
  EffectKind kind;
  const char* name;  // as the runner's scenarios spell it
  bool (*update)(Effect& effect);
  // The strip of the assets' manifest the kind is drawn with; each record
  // holds it (Effect::pictures).
  const PictureFile* pictures = &kNoPictures;
};

// In the order of EffectKind.
inline constexpr EffectKindEntry kEffectKinds[] = {
    {.kind = Beam, .name = "Beam", .update = updateBeam},
    {.kind = Blast, .name = "Blast", .update = updateBlast, .pictures = &kBlastStrip},
    {.kind = ShockWave, .name = "ShockWave", .update = updateShockWave},
    {.kind = DeflectedArrow, .name = "DeflectedArrow", .update = updateDeflectedArrow},
    {.kind = Soul, .name = "Soul", .update = updateSoul, .pictures = &kSoulStrip},
};

namespace effect_kinds_detail {
constexpr bool everyKindInItsPlace() {
  if (std::size(kEffectKinds) != EffectKindCount) return false;
  for (std::size_t i = 0; i < std::size(kEffectKinds); ++i) {
    if (kEffectKinds[i].kind != i) return false;
  }
  return true;
}
// The entry of a number that names no kind: it ends at once.
inline constexpr EffectKindEntry kNoKind{
    .kind = EffectKindCount, .name = "", .update = [](Effect&) { return true; }};
}  // namespace effect_kinds_detail

static_assert(effect_kinds_detail::everyKindInItsPlace(),
              "every EffectKind needs its entry in kEffectKinds, in the enum's order");

inline const EffectKindEntry& effectKind(uint32_t kind) {
  return kind < EffectKindCount ? kEffectKinds[kind] : effect_kinds_detail::kNoKind;
}
