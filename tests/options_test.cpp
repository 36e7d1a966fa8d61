// The table of the player's options: every entry is taken on the command
// line, and in the settings file exactly where the table says; the page
// lists its own; and the player's documents name every one of them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program/command_line.h"
#include "program/options.h"
#include "program/page_options.h"
#include "program/settings.h"

namespace {

// A value of each kind that differs from every default.
std::string sampleValue(const PlayerOption& option) {
  switch (optionKind(option)) {
    case OptionKind::Switch:
      return "yes";
    case OptionKind::Percent:
      return "35";
    case OptionKind::Keys:
      return "KeyA,KeyS,KeyD,KeyF";
    case OptionKind::File:
      return "best.torvak-replay";
    case OptionKind::Seed:
      return "4294967295";
  }
  return "";
}

TEST(PlayerOptions, EachIsTakenWhereTheTableSays) {
  const char* helpArgs[] = {"torvak", "--help"};
  LaunchOptions unused;
  std::ostringstream help, none;
  ASSERT_EQ(parseCommandLine(2, helpArgs, unused, help, none), 0);
  for (const PlayerOption& option : kPlayerOptions) {
    const std::string name(option.name), value = sampleValue(option);
    const LaunchOptions plain;
    ASSERT_NE(optionValueText(option, plain), value) << name << ": the sample is the default";

    // The command line: a switch alone, any other with its value.
    const std::string flag = "--" + name;
    std::vector<const char*> args = {"torvak", flag.c_str()};
    if (optionKind(option) != OptionKind::Switch) args.push_back(value.c_str());
    LaunchOptions fromCommandLine;
    std::ostringstream out, err;
    EXPECT_FALSE(parseCommandLine(int(args.size()), args.data(), fromCommandLine, out, err))
        << name << ": " << err.str();
    EXPECT_EQ(optionValueText(option, fromCommandLine), value) << name;
    EXPECT_NE(help.str().find("  " + flag + " "), std::string::npos) << name << ": the help";

    // The settings file, only for the preferences.
    LaunchOptions fromSettings;
    std::string message;
    const bool taken = applySettings(name + " = " + value + "\n", "s.ini", fromSettings, message);
    if (option.places & kSettingsFile) {
      EXPECT_TRUE(taken) << message;
      EXPECT_EQ(optionValueText(option, fromSettings), value) << name;
    } else {
      EXPECT_FALSE(taken) << name;
      EXPECT_EQ(message, "s.ini:1: unknown setting '" + name + "'");
    }
  }
}

// Every value the table's readers refuse, with what the player is told, on
// the command line and in the settings file alike.
TEST(PlayerOptions, RefusedValuesSayWhy) {
  const struct {
    const char* name;
    const char* value;
    const char* mistake;
  } cases[] = {
      {"seed", "-1", "'-1' is not a number from 0 to 4294967295"},
      {"seed", "4294967296", "'4294967296' is not a number from 0 to 4294967295"},
      {"seed", "00000000001", "'00000000001' is not a number from 0 to 4294967295"},
      {"seed", "0x10", "'0x10' is not a number from 0 to 4294967295"},
      {"seed", "", "'' is not a number from 0 to 4294967295"},
      {"music-volume", "101", "'101' is not a number from 0 to 100"},
      {"sound-volume", " 5", "' 5' is not a number from 0 to 100"},
      {"keys", "KeyA,KeyS", "'KeyA,KeyS' is not four keys separated by commas"},
      {"record", "", "the file name is empty"},
      {"fullscreen", "maybe", "'maybe' is not yes or no"},
  };
  for (const auto& c : cases) {
    const PlayerOption* option = findPlayerOption(c.name);
    ASSERT_TRUE(option) << c.name;
    LaunchOptions options;
    EXPECT_EQ(takeOptionValue(*option, c.value, options), c.mistake) << c.name << " " << c.value;
    EXPECT_EQ(optionValueText(*option, options), optionValueText(*option, LaunchOptions{}))
        << c.name << ": a refused value changed the field";
    if (optionKind(*option) == OptionKind::Switch) continue;  // they take no value there
    const std::string flag = std::string("--") + c.name;
    const char* args[] = {"torvak", flag.c_str(), c.value};
    std::ostringstream out, err;
    EXPECT_EQ(parseCommandLine(3, args, options, out, err), 2) << c.name;
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "torvak: " + flag + ": " + c.mistake);
  }
}

// The page's list holds the options with a page name, in the table's order,
// each with its default as the page holds it, its help intact.
TEST(PlayerOptions, ThePageListsItsOwn) {
  const std::string script = pageOptionsScript();
  const std::string start = "export const playerOptions = ";
  ASSERT_NE(script.find(start), std::string::npos) << script;
  const std::string list = script.substr(script.find(start) + start.size());
  const nlohmann::json options = nlohmann::json::parse(list.substr(0, list.rfind(';')));
  size_t at = 0;
  for (const PlayerOption& option : kPlayerOptions) {
    if (option.pageName.empty()) continue;
    ASSERT_LT(at, options.size()) << option.name;
    const nlohmann::json& listed = options[at++];
    EXPECT_EQ(listed["name"], option.name);
    EXPECT_EQ(listed["page"], option.pageName);
    EXPECT_EQ(listed["help"], option.help);
    const std::string initial = optionValueText(option, LaunchOptions{});
    switch (optionKind(option)) {
      case OptionKind::Switch:
        EXPECT_EQ(listed["kind"], "switch");
        EXPECT_EQ(listed["default"], initial == "yes");
        EXPECT_EQ(listed["label"], option.pageLabel);
        break;
      case OptionKind::Percent:
        EXPECT_EQ(listed["kind"], "percent");
        EXPECT_EQ(listed["default"], std::stoi(initial));
        break;
      default:
        EXPECT_EQ(listed["default"], initial) << option.name;
    }
  }
  EXPECT_EQ(at, options.size());
}

std::string sourceFile(const std::string& path) {
  std::ifstream file(std::string(TORVAK_TEST_DIR) + "/../" + path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_TRUE(file) << path;
  return text.str();
}

// The part of text from the line that starts with `heading` to the next line
// that starts with `next`.
std::string section(const std::string& text, const std::string& heading, const std::string& next) {
  const size_t start = text.find("\n" + heading);
  EXPECT_NE(start, std::string::npos) << heading;
  if (start == std::string::npos) return "";
  return text.substr(start, text.find("\n" + next, start + 1) - start);
}

std::string manName(std::string_view name) {
  std::string escaped = "\\-\\-";
  for (const char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

// Whether a line of text that is not about the runner names the option.
bool namedForTheGame(const std::string& text, const std::string& flag) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(flag);
    const bool whole = at != std::string::npos &&
                       (at + flag.size() == line.size() ||
                        !(std::isalnum(line[at + flag.size()]) || line[at + flag.size()] == '-'));
    if (whole && line.find("torvak-sim") == std::string::npos) return true;
  }
  return false;
}

// The manual, docs/PLAYING.md and the Windows README.txt each name every
// option, and every setting in their account of the settings file.
TEST(PlayerOptions, TheDocumentsNameEveryOne) {
  const std::string man = sourceFile("dist/torvak.6"), playing = sourceFile("docs/PLAYING.md"),
                    windows = sourceFile("dist/windows/README.txt");
  const std::string manOptions = section(man, ".SH OPTIONS", ".SH"),
                    manFiles = section(man, ".SH FILES", ".SH"),
                    playingOptions = section(playing, "## Command line", "## "),
                    playingSettings = section(playing, "## Settings", "## "),
                    windowsSettings = section(windows, "Settings\n", "When the game");
  for (const PlayerOption& option : kPlayerOptions) {
    const std::string name(option.name), setting = name + " = ";
    EXPECT_NE(manOptions.find(manName(option.name)), std::string::npos) << name << ": torvak.6";
    EXPECT_NE(playingOptions.find("`--" + name), std::string::npos) << name << ": PLAYING.md";
    EXPECT_TRUE(namedForTheGame(windows, "--" + name)) << name << ": README.txt";
    if (!(option.places & kSettingsFile)) continue;
    EXPECT_NE(manFiles.find(setting), std::string::npos) << setting << ": torvak.6";
    EXPECT_NE(playingSettings.find(setting), std::string::npos) << setting << ": PLAYING.md";
    EXPECT_NE(windowsSettings.find(setting), std::string::npos) << setting << ": README.txt";
  }
}

}  // namespace
