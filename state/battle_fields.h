// Every member of Battle in one list, with what the replay checksum and the
// runner's log take of it, in the order they take it; with fieldNumbers
// below, this is the one account of what the checksum covers. Adding a member
// to Battle and an entry here is all a new value needs; the checks at the end
// fail while a member has no entry or two entries name the same member.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "state/battle_state.h"

enum BattleFieldUse : uint8_t {
  kKeptOnly = 0,  // part of the battle, but neither checked nor logged
  kChecksummed = 1,
  kLogged = 2,
  kChecksummedAndLogged = kChecksummed | kLogged,
};

template <typename Member>
struct BattleField {
  const char* logName;
  Member Battle::*member;
  BattleFieldUse use;
};

template <typename Member>
constexpr BattleField<Member> battleField(const char* logName, Member Battle::*member,
                                          BattleFieldUse use) {
  return {logName, member, use};
}

inline constexpr auto kBattleFields =
    std::make_tuple(battleField("frame", &Battle::frameNumber, kChecksummedAndLogged),
                    battleField("sky", &Battle::skyPhase, kLogged),
                    battleField("hp", &Battle::giantHp, kChecksummedAndLogged),
                    battleField("kills", &Battle::killCount, kChecksummedAndLogged),
                    battleField("fade", &Battle::fadeCounter, kChecksummedAndLogged),
                    battleField("giant", &Battle::giant, kChecksummedAndLogged),
                    battleField("enemies", &Battle::enemyList, kChecksummedAndLogged),
                    battleField("queue", &Battle::spawnQueue, kChecksummedAndLogged),
                    battleField("effects", &Battle::effectList, kChecksummedAndLogged),
                    battleField("keys", &Battle::keyState, kKeptOnly),
                    battleField("bar", &Battle::hpBarColor, kKeptOnly),
                    battleField("background", &Battle::backgroundImage, kKeptOnly));

// Calls visit with the index of every entry, in list order, as a constant, so
// that the visitor can read the entry at compile time:
//   constexpr auto field = std::get<index>(kBattleFields);
template <typename Visit>
void forEachBattleField(Visit&& visit) {
  [&]<std::size_t... index>(std::index_sequence<index...>) {
    (visit(std::integral_constant<std::size_t, index>{}), ...);
  }
  (std::make_index_sequence<std::tuple_size_v<decltype(kBattleFields)>>{});
}

// The numbers the checksum and the log take of a record, in their order. Each
// binds every member of its record by name, in the record's order, taken or
// left out with its reason: a member added to the record fails to compile here
// ("N names provided for structured binding") until it is one or the other.
inline std::array<int64_t, 4> fieldNumbers(const Giant& g) {
  const auto& [closeBlowTimer, needleTimer, beamTimer, clapTimer,
               // Pictures, whose kit handles follow the order they were loaded in.
               waitImage, closeBlowImages, needleImages, beamImages, beamEffectImages, clapImages,
               // A kit handle too, whose number follows the order pictures were
               // loaded in rather than the play.
               currentImage,
               // The giantHp that the previous frame ended with, taken in by that frame.
               previousHp,
               // True from the first frame on.
               previousHpSet] = g;
  return {closeBlowTimer, needleTimer, beamTimer, clapTimer};
}
inline std::array<int64_t, 8> fieldNumbers(const Enemy& e) {
  const auto& [state, timer, hp, x, y, vx, vy, animCounter,
               // Pictures, whose kit handles follow the order they were loaded in.
               pictures] = e;
  return {state, timer, hp, x, y, vx, vy, animCounter};
}
inline std::array<int64_t, 7> fieldNumbers(const Effect& e) {
  const auto& [kind, counter, delay, vx, vy, x, y,
               // Pictures, whose kit handles follow the order they were loaded in.
               pictures] = e;
  return {kind, counter, delay, x, y, vx, vy};
}

namespace battle_fields_detail {
// Converts to any member's type, to count how many initialisers Battle takes.
struct AnyMember {
  template <typename T>
  operator T() const;
};
template <typename Record, typename... Given>
constexpr std::size_t memberCount() {
  if constexpr (requires { Record{Given{}..., AnyMember{}}; }) {
    return memberCount<Record, Given..., AnyMember>();
  } else {
    return sizeof...(Given);
  }
}
}  // namespace battle_fields_detail

namespace battle_fields_detail {
template <std::size_t i, std::size_t j>
constexpr bool sameMember() {
  constexpr auto a = std::get<i>(kBattleFields).member;
  constexpr auto b = std::get<j>(kBattleFields).member;
  if constexpr (std::is_same_v<decltype(a), decltype(b)>) {
    return a == b;
  } else {
    return false;
  }
}
template <std::size_t i, std::size_t... j>
constexpr bool listedBefore(std::index_sequence<j...>) {
  return (sameMember<i, j>() || ...);
}

// An entry's log name as a template argument, so that a failed check names it.
template <std::size_t n>
struct EntryName {
  char text[n]{};
};
template <std::size_t i>
constexpr auto entryName() {
  constexpr const char* name = std::get<i>(kBattleFields).logName;
  EntryName<std::char_traits<char>::length(name) + 1> out;
  for (std::size_t k = 0; name[k] != 0; ++k) out.text[k] = name[k];
  return out;
}
template <EntryName entry, bool listedBefore>
struct ListedOnce {
  static_assert(!listedBefore,
                "this entry of kBattleFields names a member that an earlier one names");
  static constexpr bool ok = true;
};
template <std::size_t... i>
constexpr bool eachListedOnce(std::index_sequence<i...>) {
  return (ListedOnce<entryName<i>(), listedBefore<i>(std::make_index_sequence<i>{})>::ok && ...);
}
}  // namespace battle_fields_detail

// As many entries as members, and no member named twice: each member has
// exactly one entry.
static_assert(std::tuple_size_v<decltype(kBattleFields)> ==
                  battle_fields_detail::memberCount<Battle>(),
              "every member of Battle needs its entry in kBattleFields");
static_assert(battle_fields_detail::eachListedOnce(
    std::make_index_sequence<std::tuple_size_v<decltype(kBattleFields)>>{}));
