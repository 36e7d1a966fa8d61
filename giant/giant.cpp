#include "giant/giant.h"

#include "assets/sound_cache.h"
#include "effects/effect.h"
#include "giant/hit_rules.h"
#include "platform/kit.h"
#include "state/battle_state.h"

namespace {

// Every attack shows each picture of its strip for this many frames and is
// over after this many pictures' time, when its timer reaches 24.
constexpr int32_t kFramesPerPicture = 4;
constexpr int32_t kAttackPictures = 6;
// The close blow's strip shows no picture after this one.
constexpr int32_t kLastCloseBlowPicture = 3;
static_assert(kGiantNeedleStrip.frames == kAttackPictures &&
                  kGiantBeamStrip.frames == kAttackPictures &&
                  kGiantClapStrip.frames == kAttackPictures &&
                  kGiantCloseBlowStrip.frames > kLastCloseBlowPicture,
              "each attack's strip has a picture for each of its steps");

// The frame of an attack, counted from 1 at its start, on which each thing
// happens.
constexpr int32_t kCloseBlowStrikes = 8;
constexpr int32_t kNeedleSounds = 12;
constexpr int32_t kNeedleStrikes = 20;
constexpr int32_t kClapSounds = 12;  // and the shock wave sets out

// The soul sets out from this height.
constexpr int32_t kSoulStartY = 50;

// Steps a running attack's timer; false once the attack is over.
bool advance(int32_t& timer) {
  timer += 1;
  if (timer / kFramesPerPicture >= kAttackPictures) {
    timer = 0;
    return false;
  }
  return true;
}

}  // namespace

Giant::Giant()
    : waitImage(acquirePicture(kGiantWaitingPicture)),
      closeBlowImages(acquirePicture(kGiantCloseBlowStrip)),
      needleImages(acquirePicture(kGiantNeedleStrip)),
      beamImages(acquirePicture(kGiantBeamStrip)),
      beamEffectImages(acquirePicture(kBeamFlashStrip)),
      clapImages(acquirePicture(kGiantClapStrip)),
      currentImage(imageFrame(waitImage, 0)) {}

void Giant::update() {
  if (battle->giantHp > 0) runAttack();
  show();
}

// An attack changes no hit points, so show() notes the same giantHp as
// before it.
void Giant::runAttack() {
  if (closeBlowTimer != 0) {
    if (advance(closeBlowTimer)) {
      const int32_t picture = closeBlowTimer / kFramesPerPicture;
      currentImage = imageFrame(closeBlowImages,
                                picture < kLastCloseBlowPicture ? picture : kLastCloseBlowPicture);
      if (closeBlowTimer == kCloseBlowStrikes) {
        static const SoundRef blowSound = acquireSound(kHeavyBlowSound);
        playOnce(blowSound);
        applyCloseBlowHit();
      }
    }
  } else if (needleTimer != 0) {
    if (advance(needleTimer)) {
      currentImage = imageFrame(needleImages, needleTimer / kFramesPerPicture);
      if (needleTimer == kNeedleSounds) {
        static const SoundRef thrustSound = acquireSound(kNeedleClashSound);
        playOnce(thrustSound);
      }
      if (needleTimer == kNeedleStrikes) applyNeedleHit();
    }
  } else if (beamTimer != 0) {
    if (advance(beamTimer)) currentImage = imageFrame(beamImages, beamTimer / kFramesPerPicture);
  } else if (clapTimer != 0) {
    if (advance(clapTimer)) {
      currentImage = imageFrame(clapImages, clapTimer / kFramesPerPicture);
      if (clapTimer == kClapSounds) {
        static const SoundRef clapSound = acquireSound(kClapSound);
        playOnce(clapSound);
        appendEffect(Effect(0, ShockWave));
      }
    }
  } else if (battle->keyState[kKeyZ]) {
    closeBlowTimer = 1;
  } else if (battle->keyState[kKeyX]) {
    needleTimer = 1;
  } else if (battle->keyState[kKeyC]) {
    static const SoundRef beamSound = acquireSound(kBeamChargeSound);
    playOnce(beamSound);
    beamTimer = 1;
    appendEffect(Effect(0, Beam));
    for (int32_t delay = kFirstBlastDelay; delay <= kLastBlastDelay; delay += kBlastDelayStep)
      appendEffect(Effect(delay, Blast));
  } else if (battle->keyState[kKeyV]) {
    clapTimer = 1;
  }
}

void Giant::show() {
  if (!previousHpSet) {
    previousHp = battle->giantHp;
    previousHpSet = true;
  }
  DrawImage(battle->giantHp != previousHp ? kGiantShakenX : kGiantX, kGiantY, currentImage,
            kTransparent);

  if (battle->giantHp <= 0 && previousHp > 0) {
    Effect soul(0, Soul);
    soul.y = kSoulStartY;
    appendEffect(soul);
  }
  previousHp = battle->giantHp;
}
