// The player's settings file: lines `name = value`, and `#` comments. A
// setting is named as its option without the dashes: every option that is a
// preference (program/options.h), so all but --record, --replay and --seed,
// which are for one start. The game only reads it.
#pragma once

#include <string>

#include "program/launch_options.h"

// $XDG_CONFIG_HOME/torvak/settings.ini (else ~/.config/torvak/), and
// %APPDATA%\Torvak\settings.ini on Windows; empty when neither is set.
std::string settingsPath();

// Fills options from the settings text. On a malformed line nothing is
// taken, and message says which line of `path` and what is wrong.
bool applySettings(const std::string& text, const std::string& path, LaunchOptions& options,
                   std::string& message);

// The same from the file; an absent file changes nothing and is no mistake.
bool readSettingsFile(const std::string& path, LaunchOptions& options, std::string& message);
