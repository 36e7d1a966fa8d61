#include "assets/sound_cache.h"

#include "platform/kit.h"

SoundAsset::SoundAsset(const std::string& soundPath)
    : path(soundPath), handle(LoadSoundFile(path.c_str(), 3, -1)) {}

SoundAsset::~SoundAsset() { FreeSound(handle, 0); }

SoundRef acquireSound(const std::string& path) { return SoundRef(path); }
