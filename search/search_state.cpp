// The lifetime of the search's record.
#include "search/search_state.h"

#include <cstring>

#include "state/config.h"

namespace sdcodes {

void PrepareSearch(SearchState& s) {
  if constexpr (kDistance4) {
    // Every quadruple (a, b, c, d) of indices 0..42; the last position
    // (43) of the last three dimensions is never used.
    constexpr int kSlots = kCoordinateSlots;
    for (int a = 0; a < kColumns; ++a)
      for (int b = 0; b < kColumns; ++b)
        for (int c = 0; c < kColumns; ++c)
          std::memset(&s.quad_marks[((a * kSlots + b) * kSlots + c) * kSlots], 0,
                      kColumns * sizeof(std::int32_t));
  }
  s.current_class = 2;
  for (std::int32_t& reach : s.candidate_reach) reach = 0;
}

}  // namespace sdcodes
