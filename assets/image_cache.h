// Counted references to images: each distinct request is loaded once and
// shared until its last reference goes.
#pragma once

#include <boost/flyweight.hpp>
#include <boost/flyweight/key_value.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/manifest.h"

struct ImageKey {
  std::string path;  // exactly as given, compared byte for byte
  int32_t frameCount = 1;
  int32_t framesAcross = 1;
  int32_t framesDown = 1;
  int32_t frameWidth = 1;
  int32_t frameHeight = 1;

  bool operator==(const ImageKey&) const = default;
};

std::size_t hash_value(const ImageKey& key);

// One cached image: its kit handles, frame 0 first. Built from its key by the
// cache; frees its handles when the cache lets it go.
struct ImageAsset {
  explicit ImageAsset(const ImageKey& key);
  ~ImageAsset();
  ImageAsset(const ImageAsset&) = delete;
  ImageAsset& operator=(const ImageAsset&) = delete;

  ImageKey key;
  std::vector<int32_t> frames;
};

struct ImageKeyOf {
  const ImageKey& operator()(const ImageAsset& asset) const { return asset.key; }
};

using ImageRef = boost::flyweights::flyweight<
    boost::flyweights::key_value<ImageKey, ImageAsset, ImageKeyOf>,
    boost::flyweights::refcounted, boost::flyweights::hashed_factory<>,
    boost::flyweights::simple_locking, boost::flyweights::static_holder>;

// The single image of a path.
ImageRef acquireImage(const std::string& path);
// A strip of equal frames in one row, numbered from the left.
ImageRef acquireImageStrip(const std::string& path, int32_t frameCount, int32_t framesAcross,
                           int32_t frameWidth, int32_t frameHeight);
// A picture of the manifest, whole or cut into its row of frames.
ImageRef acquirePicture(const PictureFile& picture);

// Frame i of an image; out of range gives 0, which draws nothing, so a record
// in an unexpected state cannot read past its frames.
inline int32_t imageFrame(const ImageRef& image, int64_t i) {
  const std::vector<int32_t>& frames = image.get().frames;
  return i >= 0 && i < static_cast<int64_t>(frames.size()) ? frames[static_cast<size_t>(i)] : 0;
}
