#include "tests/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/kit.h"
#include "platform/kit_control.h"

HeadlessKit::HeadlessKit(const std::string& dir, unsigned seed)
    : previousDir_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
  kit::UseHeadless(true);
  kit::SetRandomSeed(seed);
  InitKit();
  SetDrawTarget(-2);
  SetColorKey(255, 0, 255);
}

HeadlessKit::~HeadlessKit() {
  EndKit();
  std::filesystem::current_path(previousDir_);
}

int runCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "torvak-test-XXXXXX").string();
  return mkdtemp(pattern.data());
}

Rgb backBufferPixel(int x, int y) {
  const uint16_t c = kit::BackBuffer()[y * kit::kScreenWidth + x];
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}
