// The game's command line: help and version, the options it takes, and the
// mistakes that stop it with the usage.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program/command_line.h"

namespace {

struct Parsed {
  // Empty when the game should go on and play; otherwise the exit code to stop with.
  std::optional<int> status;
  LaunchOptions options;
  std::string out;
  std::string err;
};

Parsed parse(std::vector<const char*> args) {
  // The parser expects the program's name in front, as main receives it. args is this function's
  // own copy, so callers can reuse their list afterwards.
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
  // This asks whether there is a status at all, not whether it is 0: a status of 0 means stop with
  // success and would fail here.
  EXPECT_FALSE(parsed.status);
  EXPECT_FALSE(parsed.options.play.fullscreen);
  EXPECT_FALSE(parsed.options.seed);  // the clock's, as ever
  EXPECT_EQ(parsed.out + parsed.err, "");
}

TEST(CommandLineTest, FullscreenIsTakenAndPlays) {
  const Parsed parsed = parse({"--fullscreen"});
  EXPECT_FALSE(parsed.status);
  EXPECT_TRUE(parsed.options.play.fullscreen);
}

TEST(CommandLineTest, HelpAndVersionPrintAndStopWithZero) {
  for (const char* flag : {"--help", "-h"}) {
    const Parsed parsed = parse({flag});
    EXPECT_EQ(parsed.status, 0) << flag;
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(parsed.out.rfind("Usage: torvak [OPTION]... [FILE]\n", 0), 0u) << parsed.out;
    for (const char* word : {"--fullscreen", "--version", "--help", "gamepad", "Alt+Enter"}) {
      EXPECT_NE(parsed.out.find(word), std::string::npos) << word << " in\n" << parsed.out;
    }
    EXPECT_EQ(parsed.err, "");
  }
  const Parsed version = parse({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("torvak ") + TORVAK_VERSION + "\n");
  // Help wins over anything after it, as with GNU programs, and over a value
  // that would be refused.
  EXPECT_EQ(parse({"--help", "--fullscreen"}).status, 0);
  EXPECT_EQ(parse({"--music-volume", "101", "--help"}).status, 0);
}

TEST(CommandLineTest, RecordAndReplayTakeAFile) {
  // A value may come as the next argument or after an equals sign.
  const Parsed record = parse({"--record", "best.replay"});
  EXPECT_FALSE(record.status);
  EXPECT_EQ(record.options.recordPath, "best.replay");
  EXPECT_EQ(record.options.replayPath, "");
  const Parsed replay = parse({"--replay=best.replay", "--fullscreen"});
  EXPECT_FALSE(replay.status);
  EXPECT_EQ(replay.options.replayPath, "best.replay");
  EXPECT_TRUE(replay.options.play.fullscreen);
  // No value, an empty value, and both file options at once; the sizes 1, 2 and 4 tell the cases
  // apart in a failure message.
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--record"}, {"--replay", ""}, {"--record", "a", "--replay", "b"}}) {
    EXPECT_EQ(parse(args).status, 2) << args.size();
  }
}

TEST(CommandLineTest, MistakesStopWithTheUsageAndTwo) {
  // Refused are unknown options, a second bare file, a value on a switch that takes none, volumes
  // outside 0 to 100 or not a number, key lists that are not four different known keys, F11 as an
  // attack key, and a seed that is missing, repeated or given with a replay.
  const std::vector<std::vector<const char*>> mistakes = {
      {"--fulscreen"},
      {"-x"},
      {"stray", "other"},
      {"--fullscreen", "stray", "other"},
      {"--fullscreen=maybe"},
      {"--version=3"},
      {"--reduce-flashing=no"},
      {"--music-volume", "101"},
      {"--sound-volume", "-1"},
      {"--sound-volume", "loud"},
      {"--keys", "KeyA,KeyS,KeyD"},
      {"--keys", "KeyA,KeyS,KeyD,KeyF,KeyG"},
      {"--keys", "KeyA,KeyS,KeyD,Nowhere"},
      {"--keys", "KeyA,KeyS,KeyA,KeyF"},
      {"--keys", "F11,KeyS,KeyD,KeyF"},
      {"--seed"},
      {"--seed", "7", "--seed", "8"},
      // A replay plays the seed it recorded.
      {"--seed", "7", "--replay", "best.torvak-replay"},
      {"best.torvak-replay", "--seed", "7"},
  };
  for (const auto& args : mistakes) {
    const Parsed parsed = parse(args);
    EXPECT_EQ(parsed.status, 2) << args.back();
    // A mistake writes to the error stream only, starting with the program's name.
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err.rfind("torvak: ", 0), 0u) << parsed.err;
    EXPECT_NE(parsed.err.find("Usage: torvak [OPTION]..."), std::string::npos) << parsed.err;
  }
}

// What a file manager or a drop on the program passes: one file, played as
// with --replay; with either of the other file options it is a mistake.
TEST(CommandLineTest, BareFileIsAReplay) {
  const Parsed bare = parse({"best.torvak-replay"});
  EXPECT_FALSE(bare.status);
  EXPECT_EQ(bare.options.replayPath, "best.torvak-replay");
  EXPECT_EQ(bare.options.recordPath, "");
  // The file may stand between options, and a space inside the argument does not split it.
  const Parsed withOptions = parse({"--fullscreen", "my game.torvak-replay", "--english-epitaph"});
  EXPECT_FALSE(withOptions.status);
  EXPECT_EQ(withOptions.options.replayPath, "my game.torvak-replay");
  EXPECT_TRUE(withOptions.options.play.fullscreen);
  // An empty name is refused even though it conflicts with no other option.
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"a", "--replay", "b"}, {"--record", "a", "b"}, {""}}) {
    const Parsed parsed = parse(args);
    EXPECT_EQ(parsed.status, 2) << args.front();
    EXPECT_NE(parsed.err.find("Usage: torvak"), std::string::npos) << parsed.err;
  }
}

TEST(CommandLineTest, ComfortsAndVolumesAreTaken) {
  const Parsed plain = parse({});
  EXPECT_FALSE(plain.options.play.comforts.reduceFlashing);
  EXPECT_FALSE(plain.options.play.comforts.englishEpitaph);
  EXPECT_EQ(plain.options.attackKeys, kDesignedAttackKeys);
  EXPECT_EQ(plain.options.musicVolume, 100);
  EXPECT_EQ(plain.options.soundVolume, 100);
  // Key names ignore case and surrounding spaces, and the Key prefix may be left out: "a" is KeyA,
  // while "keys" is KeyS in lower case. Volume 0 is a valid value and must not be taken for an
  // unset one.
  const Parsed parsed = parse({"--reduce-flashing", "--english-epitaph", "--music-volume", "0",
                               "--sound-volume=35", "--keys", "a,keys, Semicolon ,arrowleft"});
  EXPECT_FALSE(parsed.status) << parsed.err;
  EXPECT_TRUE(parsed.options.play.comforts.reduceFlashing);
  EXPECT_TRUE(parsed.options.play.comforts.englishEpitaph);
  EXPECT_EQ(parsed.options.musicVolume, 0);
  EXPECT_EQ(parsed.options.soundVolume, 35);
  // The scan codes of A, S, semicolon and the left arrow, in the order the list gave them.
  EXPECT_EQ(parsed.options.attackKeys, (AttackKeys{0x1E, 0x1F, 0x27, 0xCB}));
}

// Options on the command line win over what the settings gave; what they do
// not name stays as the settings gave it.
TEST(CommandLineTest, CommandLineWinsOverSettings) {
  // These values are in place before parsing, which overwrites the options it meets and leaves the
  // rest. soundVolume is set by neither side and keeps its default of 100.
  LaunchOptions options;
  options.play.comforts.englishEpitaph = true;
  options.musicVolume = 20;
  options.attackKeys = {0x1E, 0x1F, 0x20, 0x21};
  const char* args[] = {"torvak", "--music-volume", "70", "--keys", "Digit1,2,3,4"};
  std::ostringstream out, err;
  // 5 is the length of args and has to change with it.
  EXPECT_FALSE(parseCommandLine(5, args, options, out, err));
  EXPECT_TRUE(options.play.comforts.englishEpitaph);
  EXPECT_EQ(options.musicVolume, 70);
  EXPECT_EQ(options.soundVolume, 100);
  // The earlier four codes are replaced as a whole. Digit1 and a bare digit both name a key of the
  // digit row.
  EXPECT_EQ(options.attackKeys, (AttackKeys{0x02, 0x03, 0x04, 0x05}));
}

// The help names the attack keys as the layout prints them where the display
// can say, and spells out their places where not.
TEST(CommandLineTest, HelpNamesTheAttackKeysByTheLayout) {
  // map::at throws for a code outside the map, so asking this labeler about a key other than the
  // four attacks fails the test.
  const KeyLabeler azerty = [](int code) {
    const std::map<int, std::string> names = {{0x2C, "W"}, {0x2D, "X"}, {0x2E, "C"}, {0x2F, "V"}};
    return names.at(code);
  };
  EXPECT_EQ(attackKeysHelp(kDesignedAttackKeys, azerty),
            "Keys: W, X, C and V are the four attacks on this keyboard\n"
            "(Z, X, C and V on a US keyboard);\non a gamepad A, B, X and Y.\n");
  // A labeler that returns no name and one that is not set must lead to the same text.
  const KeyLabeler none = [](int) { return std::string(); };
  for (const KeyLabeler& labeler : {none, KeyLabeler()}) {
    EXPECT_EQ(attackKeysHelp(kDesignedAttackKeys, labeler),
              "Keys: the four attacks are the keys where a US keyboard has Z, X, C and V;\n"
              "on a gamepad A, B, X and Y.\n"
              "The key left of X is Z on QWERTY, W on AZERTY, Y on QWERTZ.\n");
  }
  // With other keys the closing line about the key left of X is gone, since it explains where Z
  // lies.
  EXPECT_EQ(attackKeysHelp({0x27, 0xCB, 0x39, 0x1C}, {}),
            "Keys: the four attacks are the keys where a US keyboard has ;, Left, Space and "
            "Enter;\non a gamepad A, B, X and Y.\n");
  // The keys of --keys, wherever --help stands.
  for (const auto& args : std::vector<std::vector<const char*>>{{"--keys", "q,w,e,r", "--help"},
                                                                {"--help", "--keys", "q,w,e,r"}}) {
    // Keys given after --help still change the text, so the parser cannot stop reading at --help.
    EXPECT_NE(parse(args).out.find("where a US keyboard has Q, W, E and R;"), std::string::npos)
        << parse(args).out;
  }
}

}  // namespace
