/*
 * Turns the argument list into LaunchOptions with a CLI11 parser built afresh on each call, and
 * decides whether the program plays on. The options come from the table kPlayerOptions and write
 * into the caller's options while the parse runs; the rules between options are checked after it,
 * in the same try block. Help, version and mistakes all arrive as exceptions, which the handlers
 * turn into text and an exit status. The formatter and describeMistake only change the wording of
 * what the library reports.
 */
#include "program/command_line.h"

#include <CLI/CLI.hpp>
#include <ostream>

#include "program/options.h"

namespace {

constexpr const char* kUsage = "Usage: torvak [OPTION]... [FILE]";

// Help laid out as a GNU program's: usage, what it is, the options, the
// controls.
class HelpFormatter : public CLI::Formatter {
 public:
  // The keys come as a function, not as text, because the formatter is made before the parse, when
  // options does not yet hold the player's keys.
  explicit HelpFormatter(std::function<std::string()> keys) : keysLine(std::move(keys)) {}
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
    return std::string(kUsage) + "\nA giant's last stand, a small arcade game.\n" +
           make_groups(app, mode) + "\n" + keysLine() +
           "Alt+Enter or F11 switches between the window and fullscreen.\n"
           "FILE, a replay (.torvak-replay), is shown as with --replay.\n";
  }
  // CLI11 joins an option's names with a bare comma: -h,--help is shown as -h, --help.
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    return CLI::detail::find_and_replace(CLI::Formatter::make_option_name(option, positional), ",",
                                         ", ");
  }

 private:
  std::function<std::string()> keysLine;
};

std::string listed(const std::string (&names)[4]) {
  return names[0] + ", " + names[1] + ", " + names[2] + " and " + names[3];
}

// GNU's wording for what the game does not take.
std::string describeMistake(const CLI::App& app, const CLI::ParseError& error, int argc,
                            const char* const* argv) {
  // Arguments that nothing took are told first, whatever the exception says. A single - is too
  // short for an option and counts as an argument.
  const std::vector<std::string> extras = app.remaining();
  if (!extras.empty()) {
    const std::string& first = extras.front();
    if (first.size() > 1 && first[0] == '-') return "unrecognized option '" + first + "'";
    return "unexpected argument '" + first + "'";
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    for (int i = 1; i < argc; ++i) {
      const std::string argument = argv[i];
      const size_t equals = argument.find('=');
      if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        return "option '" + argument.substr(0, equals) + "' doesn't allow an argument";
      }
    }
  }
  return error.what();
}

}  // namespace

std::string attackKeysHelp(const AttackKeys& keys, const KeyLabeler& nameKey) {
  std::string us[4], layout[4];
  // The keyboard's own labels are used only if all four are known. After the first empty one
  // nameKey is not asked again, but the loop goes on, since both wordings need the four US labels.
  bool named = bool(nameKey);
  for (int i = 0; i < 4; ++i) {
    us[i] = usKeyLabel(keys[size_t(i)]);
    if (named) layout[i] = nameKey(keys[size_t(i)]);
    named = named && !layout[i].empty();
  }
  const std::string gamepad = ";\non a gamepad A, B, X and Y.\n";
  const bool designed = keys == kDesignedAttackKeys;
  if (named) {
    return "Keys: " + listed(layout) + " are the four attacks on this keyboard\n(" + listed(us) +
           " on a US keyboard)" + gamepad;
  }
  // No display to ask: the positions, spelled out.
  return "Keys: the four attacks are the keys where a US keyboard has " + listed(us) + gamepad +
         (designed ? "The key left of X is Z on QWERTY, W on AZERTY, Y on QWERTZ.\n" : "");
}

// Options are filled in as the parse goes, so after a returned status they may be partly changed;
// only nullopt means they are complete.
std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchOptions& options,
                                    std::ostream& out, std::ostream& err,
                                    const KeyLabeler& nameKey) {
  CLI::App app;
  app.name("torvak");
  app.formatter(std::make_shared<HelpFormatter>(
      [&options, &nameKey] { return attackKeysHelp(options.attackKeys, nameKey); }));
  app.get_formatter()->column_width(24);
  app.get_formatter()->label("OPTIONS", "OPTION");
  // Options take no value, not even --flag=value.
  app.option_defaults()->disable_flag_override();
  app.set_help_flag("-h,--help", "show this help and exit")->disable_flag_override();
  app.set_version_flag("--version", std::string("torvak ") + TORVAK_VERSION,
                       "show the version and exit")
      ->disable_flag_override();
  // The player's options, from their table; a value they refuse is told
  // once the parse is done, so that --help wins over it.
  std::string refused;
  for (const PlayerOption& option : kPlayerOptions) {
    const std::string flag = "--" + std::string(option.name);
    if (optionKind(option) == OptionKind::Switch) {
      app.add_flag(flag, switchField(option, options), std::string(option.help));
      continue;
    }
    // Taken from fresh LaunchOptions, so the help tells the built-in default whatever the caller's
    // options hold.
    const std::string initial = optionValueText(option, LaunchOptions{});
    // The callback runs during the parse, after this loop has ended, so it holds its own copy of
    // flag. Only the first refusal is kept.
    app.add_option_function<std::string>(
           flag,
           [&option, &options, &refused, flag](const std::string& text) {
             const std::string mistake = takeOptionValue(option, text, options);
             if (!mistake.empty() && refused.empty()) refused = flag + ": " + mistake;
           },
           std::string(option.help) + (initial.empty() ? "" : " (default " + initial + ")"))
        ->type_name(std::string(option.valueName));
  }
  std::string bareFile;
  // The empty group hides FILE from the list of options, so make_help describes it in its last
  // line. The check accepts by returning an empty text.
  app.add_option("FILE", bareFile)
      ->check(CLI::Validator(
          [](const std::string& name) { return name.empty() ? "the file name is empty" : ""; }, ""))
      ->group("");
  try {
    // Help and version leave from here, so --help together with --record and --replay still shows
    // the help.
    app.parse(argc, argv);
    if (app.count("--record") && app.count("--replay")) {
      throw CLI::ExcludesError("--record", "--replay");
    }
    // Both options together were refused just above, so exactly one of them is there to be named.
    if (app.count("FILE") && (app.count("--record") || app.count("--replay"))) {
      throw CLI::ExcludesError("FILE", app.count("--record") ? "--record" : "--replay");
    }
    // A replay brings its own seed.
    if (app.count("--seed") && (app.count("--replay") || app.count("FILE"))) {
      throw CLI::ExcludesError("--seed", app.count("FILE") ? "FILE" : "--replay");
    }
    if (app.count("FILE")) options.replayPath = bareFile;
    // Comes last, so a conflict between options is told before a refused value.
    if (!refused.empty()) throw CLI::ValidationError(refused);
  } catch (const CLI::CallForHelp&) {
    // The help names the keys that --keys gives, when it gives four.
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << app.version() << "\n";
    return 0;
  } catch (const CLI::ParseError& error) {
    // The help and version exceptions derive from ParseError too, so this handler must stay below
    // theirs, or --help would end with status 2.
    err << "torvak: " << describeMistake(app, error, argc, argv) << "\n"
        << kUsage << "\n"
        << "Try 'torvak --help' for more information.\n";
    return 2;
  }
  return std::nullopt;
}
