// The pass over a list of the battle: every record is updated once, in list
// order, and those whose update reports them finished are removed.
#pragma once

#include <cstddef>
#include <vector>

// Survivors move down over the earliest freed place, keeping their order.
// The list must not grow while the pass runs.
template <typename Record>
void updateAndRemoveFinished(std::vector<Record>& records) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].update()) continue;
    if (kept != i) records[kept] = records[i];
    ++kept;
  }
  records.erase(records.begin() + static_cast<std::ptrdiff_t>(kept), records.end());
}
