// Helpers shared by the tests: a headless kit and paths of the built programs.
#pragma once

#include <string>

// Starts the headless kit with a fixed seed, working in dir (the data folder
// by default); ends it at scope exit.
struct HeadlessKit {
  explicit HeadlessKit(const std::string& dir = TORVAK_DATA_DIR, unsigned seed = 1);
  ~HeadlessKit();
  HeadlessKit(const HeadlessKit&) = delete;
  HeadlessKit& operator=(const HeadlessKit&) = delete;

 private:
  std::string previousDir_;
};

// Runs a shell command; returns its exit status (or -1 when it did not exit).
int runCommand(const std::string& command);
// A fresh empty temporary directory.
std::string makeTempDir();
// The RGB of the back buffer pixel at (x, y), expanded to 8 bits a channel.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
Rgb backBufferPixel(int x, int y);
