// Every member of Battle in one list, with what the replay checksum and the
// runner's log take of it, in the order they take it. Adding a member to
// Battle and an entry here is all a new value needs; the check at the end
// fails while the entry is missing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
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

// The numbers the checksum and the log take of a record, in their order.
inline std::array<int64_t, 4> fieldNumbers(const Giant& g) {
  return {g.pTimer, g.needleTimer, g.beamTimer, g.clapTimer};
}
inline std::array<int64_t, 8> fieldNumbers(const Enemy& e) {
  return {e.state, e.timer, e.hp, e.x, e.y, e.vx, e.vy, e.animCounter};
}
inline std::array<int64_t, 7> fieldNumbers(const Effect& e) {
  return {e.kind, e.counter, e.delay, e.x, e.y, e.vx, e.vy};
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

static_assert(std::tuple_size_v<decltype(kBattleFields)> ==
                  battle_fields_detail::memberCount<Battle>(),
              "every member of Battle needs its entry in kBattleFields");
