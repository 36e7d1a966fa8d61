#include "program/command_line.h"

#include <CLI/CLI.hpp>
#include <ostream>

namespace {

constexpr const char* kUsage = "Usage: torvak [OPTION]...";

// Help laid out as a GNU program's: usage, what it is, the options, the
// controls.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
    return std::string(kUsage) + "\nA giant's last stand, a small arcade game.\n" +
           make_groups(app, mode) +
           "\nKeys: Z, X, C and V are the four attacks; on a gamepad A, B, X and Y.\n"
           "Alt+Enter or F11 switches between the window and fullscreen.\n";
  }
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    return CLI::detail::find_and_replace(CLI::Formatter::make_option_name(option, positional), ",",
                                         ", ");
  }
};

// GNU's wording for what the game does not take.
std::string describeMistake(const CLI::App& app, const CLI::ParseError& error, int argc,
                            const char* const* argv) {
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

std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchOptions& options,
                                    std::ostream& out, std::ostream& err) {
  CLI::App app;
  app.name("torvak");
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->column_width(20);
  app.get_formatter()->label("OPTIONS", "OPTION");
  // Options take no value, not even --flag=value.
  app.option_defaults()->disable_flag_override();
  app.set_help_flag("-h,--help", "show this help and exit")->disable_flag_override();
  app.set_version_flag("--version", std::string("torvak ") + TORVAK_VERSION,
                       "show the version and exit")
      ->disable_flag_override();
  // Further options go here, each filling a field of LaunchOptions.
  app.add_flag("--fullscreen", options.fullscreen, "start in fullscreen instead of a window");
  const CLI::Validator fileName(
      [](const std::string& name) { return name.empty() ? "the file name is empty" : ""; }, "");
  app.add_option("--record", options.recordPath, "play as usual and record the game into FILE")
      ->check(fileName)
      ->type_name("FILE");
  app.add_option("--replay", options.replayPath, "show the game recorded in FILE")
      ->check(fileName)
      ->type_name("FILE");
  try {
    app.parse(argc, argv);
    if (app.count("--record") && app.count("--replay")) {
      throw CLI::ExcludesError("--record", "--replay");
    }
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << app.version() << "\n";
    return 0;
  } catch (const CLI::ParseError& error) {
    err << "torvak: " << describeMistake(app, error, argc, argv) << "\n"
        << kUsage << "\n"
        << "Try 'torvak --help' for more information.\n";
    return 2;
  }
  return std::nullopt;
}
