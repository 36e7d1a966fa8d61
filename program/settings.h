// The player's settings file: lines `name = value`, named as the command
// line's options without their dashes, and `#` comments. The game only reads
// it.
#pragma once

#include <string>

#include "program/command_line.h"

// $XDG_CONFIG_HOME/torvak/settings.ini (else ~/.config/torvak/), and
// %APPDATA%\Torvak\settings.ini on Windows; empty when neither is set.
std::string settingsPath();

// Fills options from the settings text. On a malformed line nothing is
// taken, and message says which line of `path` and what is wrong.
bool applySettings(const std::string& text, const std::string& path, LaunchOptions& options,
                   std::string& message);

// The same from the file; an absent file changes nothing and is no mistake.
bool readSettingsFile(const std::string& path, LaunchOptions& options, std::string& message);
