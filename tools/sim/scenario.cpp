/*
 * Turns JSON text into a Scenario and later puts that Scenario into the battle. Parsing is strict:
 * a Reader wraps each object together with its position in the document, so an unknown field or a
 * wrong type ends in a SimInputError that says where it is. Most fields left out stay empty
 * optionals, and apply then keeps the value that the battle or a fresh record already has. The
 * battle must exist before apply is called, as it writes straight into it.
 */
#include "tools/sim/scenario.h"

#include <array>
#include <limits>
#include <nlohmann/json.hpp>

#include "effects/effect.h"
#include "effects/effect_kinds.h"
#include "enemies/enemy_states.h"
#include "game/ending.h"
#include "input/input_file.h"
#include "state/battle_state.h"
#include "tools/sim/sim_error.h"

using nlohmann::json;

namespace {

// Built at compile time in table order, so the index of a name is the state number that
// Reader::named returns for it.
constexpr auto kStateNames = [] {
  std::array<const char*, std::size(kEnemyStates)> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kEnemyStates[i].name;
  return names;
}();
constexpr auto kKindNames = [] {
  std::array<const char*, std::size(kEffectKinds)> names{};
  for (size_t i = 0; i < names.size(); ++i) names[i] = kEffectKinds[i].name;
  return names;
}();

// Reads one object's fields, naming the JSON position of whatever is wrong.
struct Reader {
  // Both references must outlive the Reader; it copies only the position.
  const std::string& file;
  const json& object;
  std::string where;

  [[noreturn]] void fail(const std::string& key, const std::string& why) const {
    throw SimInputError(file + ": at " + where + "/" + key + ": " + why);
  }

  template <typename T>
  std::optional<T> number(const char* key) const {
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    // A fraction, a null or a quoted number stops here. So does an integer too large for 64 bits,
    // which the JSON library stores as a floating-point value.
    if (!it->is_number_integer()) fail(key, "expected an integer");
    const bool isUnsigned = it->is_number_unsigned();
    const int64_t low = std::numeric_limits<T>::min();
    const uint64_t high = std::numeric_limits<T>::max();
    // The parser stores non-negative integers as unsigned and negative ones as signed, so one
    // bound is enough for each. For int32_t, 2147483648 exceeds the upper bound; for uint32_t, -1
    // is below the lower bound 0.
    if (isUnsigned ? it->template get<uint64_t>() > high : it->template get<int64_t>() < low) {
      fail(key, "out of range");
    }
    return static_cast<T>(isUnsigned ? it->template get<uint64_t>() : it->template get<int64_t>());
  }

  // A state or kind given by name or by number.
  template <typename T, size_t N>
  T named(const char* key, const std::array<const char*, N>& names) const {
    const auto it = object.find(key);
    // A field left out means entry 0 of the table.
    if (it == object.end()) return 0;
    if (it->is_string()) {
      for (size_t i = 0; i < N; ++i) {
        if (it->template get<std::string>() == names[i]) return static_cast<T>(i);
      }
      fail(key, "unknown name '" + it->template get<std::string>() + "'");
    }
    // The key is known to be present here, so number either throws or returns a value, and the
    // optional is never empty.
    return *number<T>(key);
  }

  void allowOnly(std::initializer_list<const char*> keys) const {
    for (const auto& item : object.items()) {
      // Not a structured binding: clang before 16 cannot capture one.
      const std::string& key = item.key();
      if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) ==
          keys.end()) {
        fail(key, "unknown field");
      }
    }
  }
};

// The root is passed with an empty position, so an error in one of its fields reads "at /giantHp",
// and one in the first enemy "at /enemies/0/hp".
Reader objectAt(const std::string& file, const json& value, const std::string& where) {
  if (!value.is_object()) throw SimInputError(file + ": at " + where + ": expected an object");
  return Reader{file, value, where};
}

const json& arrayAt(const Reader& reader, const char* key) {
  // Static because the function returns a reference: a missing list then loops zero times, just
  // like an empty one.
  static const json empty = json::array();
  const auto it = reader.object.find(key);
  if (it == reader.object.end()) return empty;
  if (!it->is_array()) reader.fail(key, "expected an array");
  return *it;
}

}  // namespace

Scenario parseScenario(const std::string& text, const std::string& fileName) {
  json root;
  // parse_error derives from json::exception, so it has to be caught first to keep the byte
  // position in the message.
  try {
    root = json::parse(text);
  } catch (const json::parse_error& error) {
    throw SimInputError(fileName + ": byte " + std::to_string(error.byte) +
                        ": malformed JSON: " + error.what());
  } catch (const json::exception& error) {
    // A number too large for a double, such as 1e999.
    throw SimInputError(fileName + ": malformed JSON: " + error.what());
  }
  const Reader top = objectAt(fileName, root, "");
  top.allowOnly({"frameNumber", "giantHp", "killCount", "fadeCounter", "spawnSchedule", "enemies",
                 "effects"});
  Scenario scenario;
  scenario.frameNumber = top.number<int32_t>("frameNumber");
  // A negative frame would also give a negative remainder, and so a negative sky phase, in apply.
  if (scenario.frameNumber && *scenario.frameNumber < 0) top.fail("frameNumber", "negative");
  scenario.giantHp = top.number<int32_t>("giantHp");
  scenario.killCount = top.number<uint32_t>("killCount");
  scenario.fadeCounter = top.number<int32_t>("fadeCounter");
  if (const auto it = root.find("spawnSchedule"); it != root.end()) {
    if (!it->is_boolean()) top.fail("spawnSchedule", "expected true or false");
    scenario.spawnSchedule = it->get<bool>();
  }

  const json& enemies = arrayAt(top, "enemies");
  for (size_t i = 0; i < enemies.size(); ++i) {
    const Reader in = objectAt(fileName, enemies[i], "/enemies/" + std::to_string(i));
    in.allowOnly({"state", "x", "y", "timer", "hp", "vx", "vy", "animCounter"});
    ScenarioEnemy enemy;
    enemy.state = in.named<int32_t>("state", kStateNames);
    enemy.x = in.number<int32_t>("x").value_or(0);
    enemy.y = in.number<int32_t>("y").value_or(0);
    enemy.timer = in.number<int32_t>("timer");
    enemy.hp = in.number<int32_t>("hp");
    enemy.vx = in.number<int32_t>("vx");
    enemy.vy = in.number<int32_t>("vy");
    enemy.animCounter = in.number<uint32_t>("animCounter");
    scenario.enemies.push_back(enemy);
  }

  const json& effects = arrayAt(top, "effects");
  for (size_t i = 0; i < effects.size(); ++i) {
    const Reader in = objectAt(fileName, effects[i], "/effects/" + std::to_string(i));
    in.allowOnly({"kind", "delay", "counter", "x", "y", "vx", "vy"});
    ScenarioEffect effect;
    effect.kind = in.named<uint32_t>("kind", kKindNames);
    effect.delay = in.number<int32_t>("delay").value_or(0);
    effect.counter = in.number<int32_t>("counter");
    effect.x = in.number<int32_t>("x");
    effect.y = in.number<int32_t>("y");
    effect.vx = in.number<int32_t>("vx");
    effect.vy = in.number<int32_t>("vy");
    scenario.effects.push_back(effect);
  }
  return scenario;
}

Scenario loadScenario(const std::string& path) {
  return parseScenario(readInputFile(path, "scenario"), path);
}

void Scenario::apply(int32_t& frame, int32_t& skyPhase) const {
  if (frameNumber) {
    frame = *frameNumber;
    // The sky follows from the frame number; when none is given, both keep the values the caller
    // passed in.
    skyPhase = frame % kDayFrames;
  }
  if (giantHp) battle->giantHp = *giantHp;
  if (killCount) battle->killCount = *killCount;
  if (fadeCounter) battle->fadeCounter = *fadeCounter;
  for (const ScenarioEnemy& given : enemies) {
    // The constructor chooses the starting values for this state, and only fields present in the
    // scenario replace them. An enemy given with hp alone keeps the constructor's timer, speed and
    // animation counter.
    Enemy enemy(given.x, given.y, given.state);
    enemy.timer = given.timer.value_or(enemy.timer);
    enemy.hp = given.hp.value_or(enemy.hp);
    enemy.vx = given.vx.value_or(enemy.vx);
    enemy.vy = given.vy.value_or(enemy.vy);
    enemy.animCounter = given.animCounter.value_or(enemy.animCounter);
    battle->enemyList.push_back(enemy);
  }
  for (const ScenarioEffect& given : effects) {
    // Works like the enemies above, except that the position is optional too, so an effect without
    // x and y stays where its constructor put it.
    Effect effect(given.delay, static_cast<EffectKind>(given.kind));
    effect.counter = given.counter.value_or(effect.counter);
    effect.x = given.x.value_or(effect.x);
    effect.y = given.y.value_or(effect.y);
    effect.vx = given.vx.value_or(effect.vx);
    effect.vy = given.vy.value_or(effect.vy);
    battle->effectList.push_back(effect);
  }
}
