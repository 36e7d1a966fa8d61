#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "game/entry.h"
#include "game/replay_session.h"

int main(int argc, char** argv) {
  CLI::App app{"torvak: a giant's last stand"};
  std::string recordPath, replayPath;
  CLI::Option* record =
      app.add_option("--record", recordPath, "play as usual and record the game into FILE");
  app.add_option("--replay", replayPath, "show the game recorded in FILE")->excludes(record);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "torvak: %s\n", error.what());
    return 2;
  }
  if (record->count()) return playAndRecord(recordPath);
  if (app.count("--replay")) return showReplay(replayPath);
  return runTorvak();
}
