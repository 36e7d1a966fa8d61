// Opens the real window and waits for any key, so a script can check the
// "press any key" rule with a scripted keyboard: prints "waiting" once the
// wait starts and "answered" when it returns. The picture is a blue field
// with a one-pixel yellow rim, so a screenshot shows where the window's
// picture lies and how it was scaled.
#include <cstdio>

#include "platform/kit.h"

int main() {
  SetWindowTitle("Torvak any key");
  SetScreenMode(640, 240, 16, 60);
  if (InitKit() == -1) return 255;
  SetDrawTarget(-2);
  // Let the window come up and take the focus first.
  for (int frame = 0; frame < 30; ++frame) {
    DrawRectangle(0, 0, 640, 240, MakeColor(255, 255, 0), 1);
    DrawRectangle(1, 1, 639, 239, MakeColor(0, 0, 255), 1);
    PresentFrame();
    if (PumpMessages() != 0) break;
  }
  std::puts("waiting");
  std::fflush(stdout);
  WaitForAnyKey();
  std::puts("answered");
  std::fflush(stdout);
  EndKit();
  return 0;
}
