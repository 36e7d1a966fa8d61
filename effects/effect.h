// Short-lived objects made by the giant: the beam flash, the ground blasts,
// the shock wave, deflected arrows and the soul.
#pragma once

#include <array>
#include <cstdint>

#include "assets/image_cache.h"

// The beam sets off a blast for each delay from the first to the last, a step
// apart: 60, 63, ..., 87.
constexpr int32_t kFirstBlastDelay = 60;
constexpr int32_t kLastBlastDelay = 87;
constexpr int32_t kBlastDelayStep = 3;

enum EffectKind : uint32_t {
  Beam = 0,
  Blast = 1,
  ShockWave = 2,
  DeflectedArrow = 3,
  Soul = 4,
  EffectKindCount,  // not a kind: each one before it has its entry in effects/effect_kinds.h
};

struct Effect {
  Effect(int32_t delay, EffectKind kind);

  // Moves, draws and strikes for one frame; true when finished.
  bool update();

  EffectKind kind;
  int32_t counter = 0;
  int32_t delay;
  int32_t vx = 0;
  int32_t vy = 0;
  int32_t x = 0;
  int32_t y = 0;
  // Each kind's pictures, in the order of EffectKind, as its entry in
  // effects/effect_kinds.h names them; held while the record lives. The
  // beam's flash is the giant's (Giant::beamEffectImages).
  std::array<ImageRef, EffectKindCount> pictures;
};

// effectList itself is part of the battle state (state/battle_state.h).
void appendEffect(const Effect& effect);
void updateEffects();
void clearEffects();
