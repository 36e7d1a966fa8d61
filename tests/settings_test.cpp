// The settings file: what each line sets, the lines that are mistakes, and
// files that are absent or cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program/settings.h"

namespace {

// Checks the settings reader at three levels: parsing text into options, reading a file, and
// finding the file's path from the environment. Parsing reports success as a boolean and puts any
// mistake into a message string, leaving the options untouched when a line is bad. Reading a file
// treats an absent one as success, but a path that exists and cannot be read as a mistake. The
// path test changes the process environment and has to restore it.
TEST(Settings, EveryNameSetsItsOption) {
  const std::string text =
      "\xEF\xBB\xBF# written by hand\r\n"
      "reduce-flashing = yes\r\n"
      "  english-epitaph=true   # a comment after the value\n"
      "\n"
      "keys = KeyA, KeyS,KeyD , KeyF\n"
      "music-volume = 80\n"
      "sound-volume=0\n"
      "fullscreen = on\n";
  LaunchOptions options;
  std::string message;
  ASSERT_TRUE(applySettings(text, "settings.ini", options, message)) << message;
  EXPECT_TRUE(options.play.comforts.reduceFlashing);
  EXPECT_TRUE(options.play.comforts.englishEpitaph);
  // The four scan codes follow the order in which the keys are listed, so swapping two names in
  // the file swaps two attacks.
  EXPECT_EQ(options.attackKeys, (AttackKeys{0x1E, 0x1F, 0x20, 0x21}));
  EXPECT_EQ(options.musicVolume, 80);
  EXPECT_EQ(options.soundVolume, 0);
  EXPECT_TRUE(options.play.fullscreen);

  LaunchOptions off;
  // Starts from true so that "no" has to switch the option off. Starting from false, the test
  // would pass even if the line were ignored.
  off.play.comforts.reduceFlashing = true;
  ASSERT_TRUE(applySettings("reduce-flashing = no\n", "s", off, message));
  EXPECT_FALSE(off.play.comforts.reduceFlashing);
}

// A malformed line names the file and the line, and nothing of the file is
// taken, not even its good lines before the bad one.
TEST(Settings, MalformedLineIsNamedAndNothingIsTaken) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"music-volume = 50\nloud\n", "s.ini:2: expected 'name = value'"},
      {"volume = 3\n", "s.ini:1: unknown setting 'volume'"},
      {"--reduce-flashing = yes\n", "s.ini:1: unknown setting '--reduce-flashing'"},
      {"music-volume = 50\nreduce-flashing = maybe\n", "s.ini:2: 'maybe' is not yes or no"},
      {"\n\nsound-volume = 101\n", "s.ini:3: '101' is not a number from 0 to 100"},
      {"sound-volume = -5\n", "s.ini:1: '-5' is not a number from 0 to 100"},
      {"music-volume =\n", "s.ini:1: '' is not a number from 0 to 100"},
      {"keys = KeyA,KeyS\n", "s.ini:1: 'KeyA,KeyS' is not four keys separated by commas"},
      {"keys = KeyA,KeyS,KeyA,KeyF\n", "s.ini:1: 'KeyA' is given for two attacks"},
      {"keys = KeyA,KeyS,KeyD,F11\n",
       "s.ini:1: 'F11' is no key position (KeyZ, Semicolon, ArrowLeft, ...)"},
  };
  for (const auto& c : cases) {
    LaunchOptions options;
    std::string message;
    EXPECT_FALSE(applySettings(c.text, "s.ini", options, message)) << c.text;
    EXPECT_EQ(message, c.message);
    // In the cases that begin with music-volume = 50, that good line comes before the bad one.
    // Finding the default 100 here shows that it was not applied.
    EXPECT_EQ(options.musicVolume, 100) << c.text;
    EXPECT_EQ(options.attackKeys, kDesignedAttackKeys) << c.text;
  }
}

TEST(Settings, AbsentFileChangesNothingAndAFolderIsAMistake) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("torvak-settings-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "folder.ini");
  LaunchOptions options;
  std::string message;
  EXPECT_TRUE(readSettingsFile((dir / "none.ini").string(), options, message));
  EXPECT_TRUE(readSettingsFile("", options, message));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(readSettingsFile((dir / "folder.ini").string(), options, message));
  EXPECT_EQ(message, (dir / "folder.ini").string() + ": cannot read the settings");
  // The stream is a temporary, closed and flushed at the end of this statement, so the text is on
  // disk before the next line reads it.
  std::ofstream((dir / "good.ini").string()) << "music-volume = 7\n";
  EXPECT_TRUE(readSettingsFile((dir / "good.ini").string(), options, message));
  EXPECT_EQ(options.musicVolume, 7);
  std::filesystem::remove_all(dir);
}

TEST(Settings, PathFollowsTheConfigFolder) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  // Both values are copied before the first setenv, since changing the environment may invalidate
  // the pointers getenv returned.
  const std::string saved = savedConfig ? savedConfig : "", home = std::getenv("HOME");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(settingsPath(), "/cfg/torvak/settings.ini");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the basedir rules say
  setenv("HOME", "/home/p", 1);
  EXPECT_EQ(settingsPath(), "/home/p/.config/torvak/settings.ini");
  setenv("HOME", home.c_str(), 1);
  // The old pointer is only tested for null here, never read. A variable that was not set has to
  // be removed again, as an empty value is a different state. The checks above do not end the test
  // when they fail, so this is reached either way.
  if (savedConfig) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
