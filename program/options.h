// The player's options, each declared once. The command line and its help
// (program/command_line.cpp), the settings file (program/settings.cpp), the
// runner's comforts (tools/sim/sim.cpp) and the page's settings panel (its
// list made by tools/page_options) are all made from this table, and a test
// holds the manual, docs/PLAYING.md and the Windows README.txt to it. An
// option's default is its field's member initialiser, written once there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "program/launch_options.h"

// Where an option is taken besides the command line, which takes them all.
enum OptionPlace : unsigned {
  kCommandLineOnly = 0,  // for one start: a file, a seed
  kSettingsFile = 1,     // a preference: the settings file takes it too
  kRunner = 2,           // the runner takes it too; only comforts, which change what is drawn
};

// The field an option fills. Its type says how the value is read: a switch,
// a percentage from 0 to 100, four key places, a file name, a seed.
using OptionField = std::variant<bool Comforts::*, bool PlayOptions::*, int LaunchOptions::*,
                                 AttackKeys LaunchOptions::*, std::string LaunchOptions::*,
                                 std::optional<uint32_t> LaunchOptions::*>;
enum class OptionKind { Switch, Percent, Keys, File, Seed };

struct PlayerOption {
  std::string_view name;            // --name on the command line, name = value in the settings
  std::string_view valueName = "";  // the value in the help; empty for a switch
  std::string_view help;            // the help's text; the default is added where there is one
  OptionField field;
  unsigned places = kCommandLineOnly;
  std::string_view pageName = "";   // the page's settings key; empty where the page has none
  std::string_view pageLabel = "";  // the label of a switch in the page's settings panel
};

// In the help's order.
inline constexpr PlayerOption kPlayerOptions[] = {
    {.name = "fullscreen",
     .help = "start in fullscreen instead of a window",
     .field = &PlayOptions::fullscreen,
     .places = kSettingsFile},
    {.name = "record",
     .valueName = "FILE",
     .help = "play as usual and record the game into FILE",
     .field = &LaunchOptions::recordPath},
    {.name = "replay",
     .valueName = "FILE",
     .help = "show the game recorded in FILE",
     .field = &LaunchOptions::replayPath},
    {.name = "seed",
     .valueName = "N",
     .help = "start from seed N, 0 to 4294967295, instead of\nthe clock's: the game the runner "
             "plays with --seed N",
     .field = &LaunchOptions::seed},
    {.name = "reduce-flashing",
     .help = "keep the hit-point bar one steady colour",
     .field = &Comforts::reduceFlashing,
     .places = kSettingsFile | kRunner,
     .pageName = "reduceFlashing",
     .pageLabel = "Reduce flashing"},
    {.name = "english-epitaph",
     .help = "show the epitaph in English",
     .field = &Comforts::englishEpitaph,
     .places = kSettingsFile | kRunner,
     .pageName = "englishEpitaph",
     .pageLabel = "The epitaph in English"},
    {.name = "keys",
     .valueName = "KEYS",
     .help = "the four attacks on the keys at these places,\nas KeyA,KeyS,KeyD,KeyF",
     .field = &LaunchOptions::attackKeys,
     .places = kSettingsFile,
     .pageName = "keys"},
    {.name = "music-volume",
     .valueName = "N",
     .help = "the music's volume, 0 to 100",
     .field = &LaunchOptions::musicVolume,
     .places = kSettingsFile,
     .pageName = "music"},
    {.name = "sound-volume",
     .valueName = "N",
     .help = "the other sounds' volume, 0 to 100",
     .field = &LaunchOptions::soundVolume,
     .places = kSettingsFile,
     .pageName = "sound"},
};

constexpr OptionKind optionKind(const PlayerOption& option) {
  constexpr OptionKind kinds[] = {OptionKind::Switch, OptionKind::Switch, OptionKind::Percent,
                                  OptionKind::Keys,   OptionKind::File,   OptionKind::Seed};
  static_assert(std::size(kinds) == std::variant_size_v<OptionField>);
  return kinds[option.field.index()];
}

// The table's rules: names once each; a value's name exactly for the options
// that take a value; the runner's options are comforts; the page's switches
// are labelled.
constexpr bool optionTableHolds() {
  for (const PlayerOption& option : kPlayerOptions) {
    const bool isSwitch = optionKind(option) == OptionKind::Switch;
    if (option.name.empty() || isSwitch == !option.valueName.empty()) return false;
    if ((option.places & kRunner) && !std::holds_alternative<bool Comforts::*>(option.field)) {
      return false;
    }
    if (isSwitch && !option.pageName.empty() && option.pageLabel.empty()) return false;
    for (const PlayerOption& other : kPlayerOptions) {
      if (&other != &option && (other.name == option.name ||
                                (!other.pageName.empty() && other.pageName == option.pageName))) {
        return false;
      }
    }
  }
  return true;
}
static_assert(optionTableHolds(), "an entry of kPlayerOptions breaks the table's rules");

// Every comfort (game/comforts.h, all switches) has its entry: without one no
// player could ask for it.
constexpr size_t comfortEntries() {
  size_t count = 0;
  for (const PlayerOption& option : kPlayerOptions) {
    count += std::holds_alternative<bool Comforts::*>(option.field);
  }
  return count;
}
static_assert(sizeof(Comforts) == comfortEntries() * sizeof(bool),
              "a member of Comforts has no entry in kPlayerOptions");

// The option of that name, or nothing.
const PlayerOption* findPlayerOption(std::string_view name);

// The field of a switch in options.
bool& switchField(const PlayerOption& option, LaunchOptions& options);

// Reads text into the option's field of options; a switch takes yes, true, on
// or 1 and no, false, off or 0. On a mistake the field is left as it was and
// the mistake is returned ("'101' is not a number from 0 to 100").
std::string takeOptionValue(const PlayerOption& option, const std::string& text,
                            LaunchOptions& options);

// The option's value in options, as takeOptionValue reads it; empty for a
// file or a seed not given. Of LaunchOptions{}, the default.
std::string optionValueText(const PlayerOption& option, const LaunchOptions& options);
