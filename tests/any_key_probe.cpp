// Opens the real window and waits for any key, so a script can check the
// "press any key" rule with a scripted keyboard: prints "waiting" once the
// wait starts and "answered" when it returns. The picture is a blue field
// with a one-pixel yellow rim, so a screenshot shows where the window's
// picture lies and how it was scaled.
// With --read-keys it first plays like the game, reading the keys every frame
// and printing the DirectInput codes down ("keys: 44 47") whenever they
// change, until Z has been pressed and let go.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kit.h"

namespace {

void drawField() {
  DrawRectangle(0, 0, 640, 240, MakeColor(255, 255, 0), 1);
  DrawRectangle(1, 1, 639, 239, MakeColor(0, 0, 255), 1);
}

void readKeysUntilZ() {
  constexpr int kZ = 44;
  uint8_t keys[256] = {};
  uint8_t shown[256] = {};
  bool zSeen = false;
  std::puts("reading keys");
  std::fflush(stdout);
  while (PumpMessages() == 0 && ReadKeyboardState(keys) == 0) {
    if (std::memcmp(keys, shown, sizeof keys) != 0) {
      std::string line = "keys:";
      for (int code = 0; code < 256; ++code) {
        if (!keys[code]) continue;
        line += ' ';
        line += std::to_string(code);
      }
      std::puts(line.c_str());
      std::fflush(stdout);
      std::memcpy(shown, keys, sizeof keys);
    }
    zSeen = zSeen || keys[kZ];
    if (zSeen && !keys[kZ]) return;
    drawField();
    PresentFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetWindowTitle("Torvak any key");
  SetScreenMode(640, 240, 16, 60);
  if (InitKit() == -1) return 255;
  SetDrawTarget(-2);
  // Let the window come up and take the focus first.
  for (int frame = 0; frame < 30; ++frame) {
    drawField();
    PresentFrame();
    if (PumpMessages() != 0) break;
  }
  if (argc > 1 && std::strcmp(argv[1], "--read-keys") == 0) readKeysUntilZ();
  std::puts("waiting");
  std::fflush(stdout);
  WaitForAnyKey();
  std::puts("answered");
  std::fflush(stdout);
  EndKit();
  return 0;
}
