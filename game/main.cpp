#include <iostream>

#include "game/command_line.h"
#include "game/entry.h"

int main(int argc, char** argv) {
  LaunchOptions options;
  if (const auto status = parseCommandLine(argc, argv, options, std::cout, std::cerr)) {
    return *status;
  }
  return runTorvak({}, options);
}
