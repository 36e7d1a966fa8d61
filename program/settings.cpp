/*
 * Finds the settings file, reads it whole and applies it line by line through the option table.
 * readSettingsFile passes the text to applySettings, which hands each name and value to
 * takeSetting. Options marked kSettingsFile are the only ones accepted here.
 */
#include "program/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "program/options.h"

// Read here, line by line, rather than by CLI11's config reader: that one
// names no line in its messages, and takes sections, bare names and values
// split at commas and spaces, which the file never had.
namespace {

// The carriage return is stripped too: the file is opened as binary and split at '\n', so Windows
// line ends leave one on each line.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Takes one setting; on a mistake, says what is wrong.
std::string takeSetting(const std::string& name, const std::string& value, LaunchOptions& options) {
  const PlayerOption* option = findPlayerOption(name);
  if (!option || !(option->places & kSettingsFile)) return "unknown setting '" + name + "'";
  return takeOptionValue(*option, value, options);
}

// A u8string makes the path read the bytes as UTF-8 rather than in the platform's narrow encoding.
std::filesystem::path pathOf(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

std::string settingsPath() {
#ifdef _WIN32
  const char* appData = std::getenv("APPDATA");
  if (appData && *appData) return std::string(appData) + "\\Torvak\\settings.ini";
  return "";
#else
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
  if (config && *config == '/') return std::string(config) + "/torvak/settings.ini";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/torvak/settings.ini";
  return "";
#endif
}

bool applySettings(const std::string& text, const std::string& path, LaunchOptions& options,
                   std::string& message) {
  LaunchOptions taken = options;
  // A UTF-8 byte order mark would otherwise become part of the first setting's name.
  std::istringstream lines(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // A '#' starts a comment anywhere in the line, so no value can contain one.
    const std::string content = trimmed(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    const size_t equals = content.find('=');
    std::string mistake;
    if (equals == std::string::npos) {
      mistake = "expected 'name = value'";
    } else {
      mistake = takeSetting(trimmed(content.substr(0, equals)), trimmed(content.substr(equals + 1)),
                            taken);
    }
    if (!mistake.empty()) {
      message = path + ":" + std::to_string(number) + ": " + mistake;
      return false;
    }
  }
  options = taken;
  return true;
}

bool readSettingsFile(const std::string& path, LaunchOptions& options, std::string& message) {
  std::error_code error;
  if (path.empty() || !std::filesystem::exists(pathOf(path), error)) return true;
  std::ifstream file(pathOf(path), std::ios::binary);
  std::ostringstream text;
  if (file) text << file.rdbuf();
  // An empty file passes: copying nothing sets the fail bit of text, not of file.
  if (!file || file.bad() || std::filesystem::is_directory(pathOf(path), error)) {
    message = path + ": cannot read the settings";
    return false;
  }
  return applySettings(text.str(), path, options, message);
}
