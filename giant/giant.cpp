#include "giant/giant.h"

#include "assets/sound_cache.h"
#include "effects/effect.h"
#include "giant/hit_rules.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

void playOnce(const SoundRef& sound) { StartSound(sound.get().handle, kPlayOnce, 1); }

// Steps a running attack's timer; false once the attack is over (at 24).
bool advance(int32_t& timer) {
  timer += 1;
  if (timer / 4 >= 6) {
    timer = 0;
    return false;
  }
  return true;
}

}  // namespace

Giant::Giant()
    : waitImage(acquireImage("src/player_wait.png")),
      pImages(acquireImageStrip("src/player_p.png", 6, 6, 512, 256)),
      needleImages(acquireImageStrip("src/player_needle.png", 6, 6, 512, 256)),
      beamImages(acquireImageStrip("src/player_beam.png", 6, 6, 256, 256)),
      beamEffectImages(acquireImageStrip("src/player_beam_effect.png", 6, 6, 256, 256)),
      clapImages(acquireImageStrip("src/player_clap.png", 6, 6, 256, 256)),
      currentImage(imageFrame(waitImage, 0)) {}

void Giant::update() {
  if (battle->giantHp > 0) runAttack();
  show();
}

// An attack changes no hit points, so show() notes the same giantHp as
// before it.
void Giant::runAttack() {
  if (pTimer != 0) {
    if (advance(pTimer)) {
      currentImage = imageFrame(pImages, pTimer / 4 < 3 ? pTimer / 4 : 3);
      if (pTimer == 8) {
        static const SoundRef blowSound = acquireSound("src/sen_ge_sgun01.mp3");
        playOnce(blowSound);
        applyPHit();
      }
    }
  } else if (needleTimer != 0) {
    if (advance(needleTimer)) {
      currentImage = imageFrame(needleImages, needleTimer / 4);
      if (needleTimer == 12) {
        static const SoundRef thrustSound = acquireSound("src/sen_ka_daiken_utiai01.mp3");
        playOnce(thrustSound);
      }
      if (needleTimer == 20) applyNeedleHit();
    }
  } else if (beamTimer != 0) {
    if (advance(beamTimer)) currentImage = imageFrame(beamImages, beamTimer / 4);
  } else if (clapTimer != 0) {
    if (advance(clapTimer)) {
      currentImage = imageFrame(clapImages, clapTimer / 4);
      if (clapTimer == 12) {
        static const SoundRef clapSound = acquireSound("src/sen_ge_hasai02.mp3");
        playOnce(clapSound);
        appendEffect(Effect(0, ShockWave));
      }
    }
  } else if (battle->keyState[kKeyZ]) {
    pTimer = 1;
  } else if (battle->keyState[kKeyX]) {
    needleTimer = 1;
  } else if (battle->keyState[kKeyC]) {
    static const SoundRef beamSound = acquireSound("src/sen_mi_lasergun01.mp3");
    playOnce(beamSound);
    beamTimer = 1;
    appendEffect(Effect(0, Beam));
    for (int32_t delay = 60; delay <= 87; delay += 3) appendEffect(Effect(delay, Blast));
  } else if (battle->keyState[kKeyV]) {
    clapTimer = 1;
  }
}

void Giant::show() {
  if (!previousHpSet) {
    previousHp = battle->giantHp;
    previousHpSet = true;
  }
  DrawImage(battle->giantHp != previousHp ? 96 : 100, -20, currentImage, kTransparent);

  if (battle->giantHp <= 0 && previousHp > 0) {
    Effect soul(0, Soul);
    soul.y = 50;
    appendEffect(soul);
  }
  previousHp = battle->giantHp;
}
