#include "assets/asset_lifetime.h"

#include "assets/image_cache.h"
#include "assets/sound_cache.h"

void initAssetCaches() {
  ImageRef::init();
  SoundRef::init();
}

namespace {
// Builds the registries before the entry point runs, whatever else exists.
const bool cachesReady = (initAssetCaches(), true);
}  // namespace
