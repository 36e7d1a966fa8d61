/*
 * Builds the text of a JavaScript module from the options that have a pageName, skipping the
 * others. Names, labels and help go through jsonString, and defaultValue reads each default out of
 * a freshly made LaunchOptions, so a changed member initialiser reaches the page without an edit
 * here.
 */
#include "program/page_options.h"

#include "program/options.h"

namespace {

std::string jsonString(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string json = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // as unsigned they are copied unchanged, which keeps UTF-8 text whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += {'\\', c};
    } else if (c == '\n') {
      json += "\\n";
    } else if (byte < 0x20) {
      json += {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15]};
    } else {
      json += c;
    }
  }
  return json + "\"";
}

const char* kindName(OptionKind kind) {
  switch (kind) {
    case OptionKind::Switch:
      return "switch";
    case OptionKind::Percent:
      return "percent";
    case OptionKind::Keys:
      return "keys";
    case OptionKind::File:
      return "file";
    case OptionKind::Seed:
      return "seed";
  }
  return "";
}

// The default as the page holds it: a switch as true or false, a
// percentage as a number, keys as their text.
std::string defaultValue(const PlayerOption& option) {
  const LaunchOptions plain;
  switch (optionKind(option)) {
    case OptionKind::Switch:
      // Relies on textOf writing a switch that is on as exactly "yes".
      return optionValueText(option, plain) == "yes" ? "true" : "false";
    case OptionKind::Percent:
      return optionValueText(option, plain);
    default:
      return jsonString(optionValueText(option, plain));
  }
}

}  // namespace

std::string pageOptionsScript() {
  std::string list;
  for (const PlayerOption& option : kPlayerOptions) {
    if (option.pageName.empty()) continue;
    // The separator goes before each entry but the first, so no comma trails the list.
    list += std::string(list.empty() ? "" : ",\n") + "  {\"name\": " + jsonString(option.name) +
            ", \"kind\": " + jsonString(kindName(optionKind(option))) +
            ", \"page\": " + jsonString(option.pageName) +
            ", \"label\": " + jsonString(option.pageLabel) +
            ", \"help\": " + jsonString(option.help) + ", \"default\": " + defaultValue(option) +
            "}";
  }
  return "// The player's options that the page's settings panel takes, made from the\n"
         "// game's table of them (program/options.h) by torvak-page-options.\n"
         "export const playerOptions = [\n" +
         list + "\n];\n";
}
