// Broken asset folders: each asset in turn is replaced by something that is
// not what its name promises, and the game must run to its end exactly as it
// does with the good assets (a broken asset only draws or plays nothing).
// Every case runs the headless runner on its own copy of the asset folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assets/manifest.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace {

// A short battle that reaches every image and every sound: all four attacks
// while the giant stands, an enemy in every state, a blast, and a quick death
// (the brute's slashes and the arrows) with a short fade, so the soul and the
// epitaph show within a few hundred frames.
constexpr const char* kScenario = R"({
  "giantHp": 40, "fadeCounter": 60,
  "enemies": [
    {"state": "Walk", "x": 300, "y": 208},
    {"state": "Shoot", "x": 240, "y": 208, "animCounter": 60},
    {"state": "Arrow", "x": 215, "y": 100, "vx": -2},
    {"state": "Flyer", "x": 400, "y": 80, "vx": -1},
    {"state": "FlyerFall", "x": 420, "y": 60, "vx": 1},
    {"state": "Flung", "x": 300, "y": 180, "vx": 3, "vy": -4},
    {"state": "Summoner", "x": 480, "y": 208},
    {"state": "BruteRun", "x": 600, "y": 192},
    {"state": "BruteHop", "x": 500, "y": 150, "vx": -2, "vy": -8},
    {"state": "BruteLeap", "x": 450, "y": 150, "vx": -8, "vy": -5},
    {"state": "BruteSlash", "x": 225, "y": 192},
    {"state": "BruteKnockback", "x": 300, "y": 192}
  ],
  "effects": [{"kind": "Blast", "delay": 20}]
})";
constexpr const char* kKeys = "1 Z\n30 X\n60 C\n150 V\n";
constexpr int kFrameLimit = 400;  // the fade ends the battle well before this

// An asset of the folder; strips give their row of frames.
struct Asset {
  const char* path;      // from the data folder
  int framesAcross = 0;  // 0: a single picture or a sound
  int frameWidth = 0;
  int frameHeight = 0;
};
const std::vector<Asset> kAssets = [] {
  std::vector<Asset> assets;
  for (const PictureFile& picture : kPictureFiles) {
    if (picture.frames == 1) {
      assets.push_back({picture.path});
    } else {
      assets.push_back({picture.path, picture.frames, picture.frameWidth, picture.frameHeight});
    }
  }
  for (const SoundFile& sound : kSoundFiles) assets.push_back({sound.path});
  return assets;
}();

bool isPicture(const Asset& asset) { return fs::path(asset.path).extension() == ".png"; }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// --- Pictures made to measure ---

std::string bigEndian32(uint32_t n) {
  return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian32(uint32_t(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// A zlib stream of stored (uncompressed) blocks.
std::string storedZlib(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    out += char(last ? 1 : 0);
    out += {char(n & 255), char(n >> 8), char(~n & 255), char((~n >> 8) & 255)};
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (const unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return out + bigEndian32((b << 16) | a);
}

// An 8-bit RGB PNG whose header says width x height and whose pixel data
// holds `rows` rows of that width (all of them when rows is -1).
std::string makePng(uint32_t width, uint32_t height, int64_t rows = -1) {
  const std::string header = bigEndian32(width) + bigEndian32(height) + "\x08\x02" +
                             std::string(3, '\0');  // 8-bit RGB, no interlace
  std::string raw;
  for (int64_t y = 0; y < (rows < 0 ? int64_t(height) : rows); ++y) {
    raw += '\0';  // no filter
    raw += std::string(size_t(width) * 3, '\x7f');
  }
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", storedZlib(raw)) +
         chunk("IEND", "");
}

// --- The ways an asset is broken ---

enum class Breakage {
  Empty,
  Truncated,
  RandomBytes,
  HugeHeader,
  StripTooSmall,
  Directory,
  OtherKind,
};

struct BreakageCase {
  Breakage breakage;
  const char* name;
};
const BreakageCase kBreakages[] = {
    {Breakage::Empty, "Empty"},
    {Breakage::Truncated, "Truncated"},
    {Breakage::RandomBytes, "RandomBytes"},
    {Breakage::HugeHeader, "HugeHeader"},
    {Breakage::StripTooSmall, "StripTooSmall"},
    {Breakage::Directory, "Directory"},
    {Breakage::OtherKind, "OtherKind"},
};

void PrintTo(const BreakageCase& c, std::ostream* out) { *out << c.name; }

bool appliesTo(Breakage breakage, const Asset& asset) {
  return breakage != Breakage::StripTooSmall || asset.framesAcross > 0;
}

void breakAsset(Breakage breakage, const Asset& asset, const fs::path& path, unsigned seed) {
  const std::string good = readFile(path);
  switch (breakage) {
    case Breakage::Empty:
      writeFile(path, "");
      break;
    case Breakage::Truncated:
      writeFile(path, good.substr(0, good.size() / 2));
      break;
    case Breakage::RandomBytes: {
      std::mt19937 generator(seed);
      std::string noise(good.size(), '\0');
      for (char& c : noise) c = char(generator());
      writeFile(path, noise);
      break;
    }
    case Breakage::HugeHeader:
      // Behind a sound's name too: a picture where a sound should be.
      writeFile(path, makePng(65535, 65535, 1));
      break;
    case Breakage::StripTooSmall:
      // Every frame but the last fits.
      writeFile(path, makePng(uint32_t(asset.framesAcross * asset.frameWidth - 1),
                              uint32_t(asset.frameHeight)));
      break;
    case Breakage::Directory:
      fs::remove(path);
      fs::create_directory(path);
      writeFile(path / "inside.png", good);
      break;
    case Breakage::OtherKind: {
      // A picture gets a sound; a sound the other sound format, at another
      // rate and channel count.
      const bool ogg = fs::path(asset.path).extension() == ".ogg";
      const std::string other =
          isPicture(asset) || ogg ? "sine_22050_mono.mp3" : "sine_22050_mono.ogg";
      writeFile(path, readFile(std::string(TORVAK_TEST_DIR) + "/fixtures/" + other));
      break;
    }
  }
}

// --- Running the game ---

struct GameRun {
  int exitCode = -1;
  std::string errors;
  std::vector<std::string> states;  // the log without the sounds, line by line
  std::vector<std::string> sounds;  // every sound started, in order
};

GameRun runIn(const fs::path& dir) {
  const SimRun sim = runSim(kScenario, kKeys, kFrameLimit, "", 1, dir.string());
  GameRun run;
  run.exitCode = sim.exitCode;
  run.errors = sim.errors;
  for (nlohmann::json state : sim.lines) {
    if (state.contains("sounds")) {
      for (const auto& sound : state["sounds"]) run.sounds.push_back(sound);
      state.erase("sounds");
    }
    run.states.push_back(state.dump());
  }
  return run;
}

// A copy of the good asset folder in a fresh directory, removed at scope exit.
struct Folder {
  Folder() : dir(makeTempDir()) {
    fs::copy(fs::path(TORVAK_DATA_DIR) / "src", dir / "src", fs::copy_options::recursive);
  }
  ~Folder() { fs::remove_all(dir); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  fs::path dir;
};

GameRun goodRun() {
  Folder folder;
  return runIn(folder.dir);
}

// The first line where the two logs part, for a readable failure.
std::string firstDifference(const GameRun& expected, const GameRun& actual) {
  const size_t n = std::min(expected.states.size(), actual.states.size());
  for (size_t i = 0; i < n; ++i) {
    if (expected.states[i] != actual.states[i]) {
      return "line " + std::to_string(i + 1) + ":\n  good:   " + expected.states[i].substr(0, 300) +
             "\n  broken: " + actual.states[i].substr(0, 300);
    }
  }
  return "the logs have " + std::to_string(expected.states.size()) + " and " +
         std::to_string(actual.states.size()) + " lines";
}

void expectSameBattle(const GameRun& good, const GameRun& broken) {
  EXPECT_EQ(broken.exitCode, 0);
  EXPECT_EQ(broken.errors, "");
  EXPECT_TRUE(broken.states == good.states) << firstDifference(good, broken);
}

class HostileAssets : public ::testing::TestWithParam<BreakageCase> {};

TEST(HostileAssetsBattle, GoodAssetsReachEveryImageAndSoundAndTheEpitaph) {
  const GameRun good = goodRun();
  ASSERT_EQ(good.exitCode, 0) << good.errors;
  const nlohmann::json end = nlohmann::json::parse(good.states.back());
  EXPECT_LT(end["end"]["frames"], kFrameLimit);  // the fade ended the battle
  EXPECT_EQ(end["end"]["epitaphFrames"], 316);   // and the epitaph waited for its key
  for (const Asset& asset : kAssets) {
    if (isPicture(asset)) continue;  // every picture is loaded by its owner's construction
    EXPECT_NE(std::find(good.sounds.begin(), good.sounds.end(), asset.path), good.sounds.end())
        << asset.path << " never played";
  }
}

TEST_P(HostileAssets, EachAssetInTurnChangesNothingButWhatIsSeenAndHeard) {
  const GameRun good = goodRun();
  ASSERT_EQ(good.exitCode, 0) << good.errors;
  unsigned seed = 1;
  for (const Asset& asset : kAssets) {
    if (!appliesTo(GetParam().breakage, asset)) continue;
    SCOPED_TRACE(std::string(GetParam().name) + " " + asset.path);
    Folder folder;
    breakAsset(GetParam().breakage, asset, folder.dir / asset.path, seed++);
    expectSameBattle(good, runIn(folder.dir));
  }
}

INSTANTIATE_TEST_SUITE_P(Breakages, HostileAssets, ::testing::ValuesIn(kBreakages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileAssetsBattle, NoAssetFolderAtAll) {
  const GameRun good = goodRun();
  Folder folder;
  fs::remove_all(folder.dir / "src");
  const GameRun bare = runIn(folder.dir);
  expectSameBattle(good, bare);
  EXPECT_TRUE(bare.sounds.empty());  // nothing loaded, so nothing started
}

}  // namespace
