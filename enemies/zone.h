// A box on the field, its edges included, that an enemy's x and y are tested
// against: where the giant's body is, what a blow reaches.
#pragma once

#include <cstdint>

struct Zone {
  int32_t left, right, top, bottom;

  bool holds(int32_t x, int32_t y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
  // The box with its edges moved by (dx, dy), wrapping as the fields do.
  Zone movedBy(int32_t dx, int32_t dy) const {
    return {left + dx, right + dx, top + dy, bottom + dy};
  }
};
