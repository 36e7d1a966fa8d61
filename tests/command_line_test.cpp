// The game's command line: help and version, the options it takes, and the
// mistakes that stop it with the usage.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program/command_line.h"

namespace {

struct Parsed {
  std::optional<int> status;
  LaunchOptions options;
  std::string out;
  std::string err;
};

Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "torvak");
  Parsed parsed;
  std::ostringstream out, err;
  parsed.status =
      parseCommandLine(static_cast<int>(args.size()), args.data(), parsed.options, out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(CommandLineTest, NoArgumentsPlaysInAWindow) {
  const Parsed parsed = parse({});
  EXPECT_FALSE(parsed.status);
  EXPECT_FALSE(parsed.options.fullscreen);
  EXPECT_EQ(parsed.out + parsed.err, "");
}

TEST(CommandLineTest, FullscreenIsTakenAndPlays) {
  const Parsed parsed = parse({"--fullscreen"});
  EXPECT_FALSE(parsed.status);
  EXPECT_TRUE(parsed.options.fullscreen);
}

TEST(CommandLineTest, HelpAndVersionPrintAndStopWithZero) {
  for (const char* flag : {"--help", "-h"}) {
    const Parsed parsed = parse({flag});
    EXPECT_EQ(parsed.status, 0) << flag;
    EXPECT_EQ(parsed.out.rfind("Usage: torvak [OPTION]...\n", 0), 0u) << parsed.out;
    for (const char* word : {"--fullscreen", "--version", "--help", "gamepad", "Alt+Enter"}) {
      EXPECT_NE(parsed.out.find(word), std::string::npos) << word << " in\n" << parsed.out;
    }
    EXPECT_EQ(parsed.err, "");
  }
  const Parsed version = parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("torvak ") + TORVAK_VERSION + "\n");
  // Help wins over anything after it, as with GNU programs.
  EXPECT_EQ(parse({"--help", "--fullscreen"}).status, 0);
}

TEST(CommandLineTest, RecordAndReplayTakeAFile) {
  const Parsed record = parse({"--record", "best.replay"});
  EXPECT_FALSE(record.status);
  EXPECT_EQ(record.options.recordPath, "best.replay");
  EXPECT_EQ(record.options.replayPath, "");
  const Parsed replay = parse({"--replay=best.replay", "--fullscreen"});
  EXPECT_FALSE(replay.status);
  EXPECT_EQ(replay.options.replayPath, "best.replay");
  EXPECT_TRUE(replay.options.fullscreen);
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--record"}, {"--replay", ""}, {"--record", "a", "--replay", "b"}}) {
    EXPECT_EQ(parse(args).status, 2) << args.size();
  }
}

TEST(CommandLineTest, MistakesStopWithTheUsageAndTwo) {
  const std::vector<std::vector<const char*>> mistakes = {
      {"--fulscreen"},        {"-x"},          {"stray"}, {"--fullscreen", "stray"},
      {"--fullscreen=maybe"}, {"--version=3"},
  };
  for (const auto& args : mistakes) {
    const Parsed parsed = parse(args);
    EXPECT_EQ(parsed.status, 2) << args.back();
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err.rfind("torvak: ", 0), 0u) << parsed.err;
    EXPECT_NE(parsed.err.find("Usage: torvak [OPTION]..."), std::string::npos) << parsed.err;
  }
}

}  // namespace
