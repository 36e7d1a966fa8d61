// Counted references to sounds, keyed by path, with a registry and lock of
// their own.
#pragma once

#include <boost/flyweight.hpp>
#include <boost/flyweight/key_value.hpp>
#include <cstdint>
#include <string>

#include "assets/manifest.h"

// One cached sound, decoded whole at its first acquisition.
struct SoundAsset {
  explicit SoundAsset(const std::string& soundPath);
  ~SoundAsset();
  SoundAsset(const SoundAsset&) = delete;
  SoundAsset& operator=(const SoundAsset&) = delete;

  std::string path;
  int32_t handle;
};

struct SoundPathOf {
  const std::string& operator()(const SoundAsset& asset) const { return asset.path; }
};

using SoundRef = boost::flyweights::flyweight<
    boost::flyweights::key_value<std::string, SoundAsset, SoundPathOf>,
    boost::flyweights::refcounted, boost::flyweights::hashed_factory<>,
    boost::flyweights::simple_locking, boost::flyweights::static_holder>;

SoundRef acquireSound(const std::string& path);
SoundRef acquireSound(const SoundFile& sound);

// Starts the sound from its beginning, once, without waiting for it.
void playOnce(const SoundRef& sound);
