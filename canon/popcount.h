// Bit counts.  PopCount64 is the parallel reduction used to fill the 16-bit
// table at start-up; Weight is the hot-path count (the processor's popcount,
// which gives the same numbers as three lookups of the 16-bit table).
#pragma once

#include <cstdint>

#include "state/generator_state.h"

inline int PopCount64(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

inline int Weight(Word w) { return __builtin_popcountll(w); }
