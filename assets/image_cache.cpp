/*
 * Turns a request for an image into a counted reference, loading its kit handles on the first use
 * of a key and freeing them with the last reference. The acquire functions only build an ImageKey;
 * ImageRef looks it up by hash and equality, and a miss constructs the ImageAsset that calls the
 * kit.
 */
#include "assets/image_cache.h"

#include <boost/container_hash/hash.hpp>

#include "platform/kit.h"

// Equal keys must hash alike, so mix in only fields that ImageKey's equality also compares.
std::size_t hash_value(const ImageKey& key) {
  std::size_t seed = 0;
  boost::hash_combine(seed, key.path);
  boost::hash_combine(seed, key.frameCount);
  boost::hash_combine(seed, key.framesAcross);
  boost::hash_combine(seed, key.framesDown);
  boost::hash_combine(seed, key.frameWidth);
  boost::hash_combine(seed, key.frameHeight);
  return seed;
}

// A frame count of 0 or less, as in kNoPictures, leaves frames empty and asks the kit for nothing.
ImageAsset::ImageAsset(const ImageKey& imageKey)
    : key(imageKey), frames(key.frameCount > 0 ? key.frameCount : 0, 0) {
  if (key.frameCount == 1) {
    frames[0] = LoadImageFile(key.path.c_str(), 0);
  } else if (key.frameCount > 1) {
    LoadImageStrip(key.path.c_str(), key.frameCount, key.framesAcross, key.framesDown,
                   key.frameWidth, key.frameHeight, frames.data(), 0);
  }
}

ImageAsset::~ImageAsset() {
  for (int32_t handle : frames) FreeImage(handle, 0);
}

ImageRef acquireImage(const std::string& path) { return ImageRef(ImageKey{path, 1, 1, 1, 1, 1}); }

ImageRef acquireImageStrip(const std::string& path, int32_t frameCount, int32_t framesAcross,
                           int32_t frameWidth, int32_t frameHeight) {
  return ImageRef(ImageKey{path, frameCount, framesAcross, 1, frameWidth, frameHeight});
}

ImageRef acquirePicture(const PictureFile& picture) {
  if (picture.frames == 1) return acquireImage(picture.path);
  return acquireImageStrip(picture.path, picture.frames, picture.frames, picture.frameWidth,
                           picture.frameHeight);
}
