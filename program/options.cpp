/*
 * Looks options up by name in kPlayerOptions and turns their values from text into fields of
 * LaunchOptions and back. An option holds its field as a variant of member pointers; withField
 * makes that a plain reference, and the reference's type then picks the take that reads it or the
 * textOf that prints it. Each take returns an empty string for success and otherwise the mistake,
 * and writes its target only once the text has proved good.
 */
#include "program/options.h"

#include <charconv>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace {

// A decimal number of at most `most`, digits only; nothing otherwise.
std::optional<uint64_t> readNumber(const std::string& text, uint64_t most) {
  // Ten digits are enough for 4294967295 and cannot overflow 64 bits, so the result of from_chars
  // needs no check. Leading zeros count towards the length: "0000000100" reads as 100, one more
  // zero is refused.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  uint64_t number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  if (number > most) return std::nullopt;
  return number;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool isOneOf(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (text == word) return true;
  }
  return false;
}

// The words are compared exactly, so "Yes" is a mistake.
std::string take(const std::string& text, bool& on) {
  if (isOneOf(text, {"yes", "true", "on", "1"})) {
    on = true;
  } else if (isOneOf(text, {"no", "false", "off", "0"})) {
    on = false;
  } else {
    return quoted(text) + " is not yes or no";
  }
  return "";
}

std::string take(const std::string& text, int& percent) {
  const std::optional<uint64_t> number = readNumber(text, 100);
  if (!number) return quoted(text) + " is not a number from 0 to 100";
  percent = static_cast<int>(*number);
  return "";
}

std::string take(const std::string& text, AttackKeys& keys) {
  std::string mistake;
  if (const std::optional<AttackKeys> taken = parseAttackKeys(text, mistake)) keys = *taken;
  return mistake;
}

std::string take(const std::string& text, std::string& fileName) {
  if (text.empty()) return "the file name is empty";
  fileName = text;
  return "";
}

// "4294967296" has ten digits and passes readNumber's length check, but is one above most and is
// refused; the cast therefore loses nothing.
std::string take(const std::string& text, std::optional<uint32_t>& seed) {
  constexpr uint32_t most = std::numeric_limits<uint32_t>::max();
  const std::optional<uint64_t> number = readNumber(text, most);
  if (!number) return quoted(text) + " is not a number from 0 to " + std::to_string(most);
  seed = static_cast<uint32_t>(*number);
  return "";
}

std::string textOf(bool on) { return on ? "yes" : "no"; }
std::string textOf(int percent) { return std::to_string(percent); }
std::string textOf(const AttackKeys& keys) {
  std::string text;
  for (const int code : keys) text += (text.empty() ? "" : ",") + keyPositionName(code);
  return text;
}
std::string textOf(const std::string& fileName) { return fileName; }
std::string textOf(const std::optional<uint32_t>& seed) {
  return seed ? std::to_string(*seed) : "";
}

// The field the option fills, as a reference of its own type.
template <typename Options, typename Use>
auto withField(const PlayerOption& option, Options& options, Use use) {
  // std::visit needs one return type for all alternatives, so use must return the same type
  // whatever field it is given; both callers return std::string. The branches are if constexpr
  // because each kind of member pointer compiles only against its own struct.
  return std::visit(
      [&](auto field) {
        using Field = decltype(field);
        if constexpr (std::is_same_v<Field, bool Comforts::*>) {
          return use(options.play.comforts.*field);
        } else if constexpr (std::is_same_v<Field, bool PlayOptions::*>) {
          return use(options.play.*field);
        } else {
          return use(options.*field);
        }
      },
      option.field);
}

}  // namespace

const PlayerOption* findPlayerOption(std::string_view name) {
  for (const PlayerOption& option : kPlayerOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The option must be a switch: for another kind std::get throws std::bad_variant_access.
bool& switchField(const PlayerOption& option, LaunchOptions& options) {
  if (const auto* comfort = std::get_if<bool Comforts::*>(&option.field)) {
    return options.play.comforts.**comfort;
  }
  return options.play.*std::get<bool PlayOptions::*>(option.field);
}

std::string takeOptionValue(const PlayerOption& option, const std::string& text,
                            LaunchOptions& options) {
  return withField(option, options, [&](auto& field) { return take(text, field); });
}

std::string optionValueText(const PlayerOption& option, const LaunchOptions& options) {
  return withField(option, options, [](const auto& field) { return textOf(field); });
}
