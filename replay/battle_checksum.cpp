/*
 * Folds the battle's checksummed fields into one running hash, whose value depends on the order of
 * the fields and of the records in them.
 */
#include "replay/battle_checksum.h"

#include <vector>

#include "state/battle_fields.h"

namespace {

struct Fnv1a {
  uint64_t hash = 0xcbf29ce484222325u;

  void add(int64_t number) {
    const uint64_t bits = static_cast<uint64_t>(number);
    // Shifting takes the lowest byte first whatever the machine's own byte order.
    for (int byte = 0; byte < 8; ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xFF;
      hash *= 0x100000001b3u;
    }
  }

  template <size_t N>
  void add(const std::array<int64_t, N>& numbers) {
    for (int64_t number : numbers) add(number);
  }

  void add(const Giant& giant) { add(fieldNumbers(giant)); }

  template <typename Record>
  void add(const std::vector<Record>& records) {
    // Without the length, a number moving from one list to the next could leave the hash
    // unchanged.
    add(static_cast<int64_t>(records.size()));
    for (const Record& record : records) add(fieldNumbers(record));
  }
};

}  // namespace

uint64_t battleChecksum(const Battle& battle) {
  Fnv1a sum;
  forEachBattleField([&](auto index) {
    constexpr auto field = std::get<index>(kBattleFields);
    if constexpr ((field.use & kChecksummed) != 0) sum.add(battle.*field.member);
  });
  return sum.hash;
}
