#include "assets/sound_cache.h"

#include "platform/kit.h"

namespace {
constexpr int kVoicesPerSound = 3;  // copies of one cue that can sound at once
constexpr int kNoOption = -1;       // the kit ignores the last argument
}  // namespace

SoundAsset::SoundAsset(const std::string& soundPath)
    : path(soundPath), handle(LoadSoundFile(path.c_str(), kVoicesPerSound, kNoOption)) {}

SoundAsset::~SoundAsset() { FreeSound(handle, 0); }

SoundRef acquireSound(const std::string& path) { return SoundRef(path); }

SoundRef acquireSound(const SoundFile& sound) { return SoundRef(std::string(sound.path)); }

void playOnce(const SoundRef& sound) { StartSound(sound.get().handle, kPlayOnce, 1); }
