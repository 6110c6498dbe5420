// The lifetime of the search's record.
#include "search/search_state.h"

#include <cstring>

#include "state/config.h"

namespace sdcodes {

void PrepareSearch(SearchState& s) {
  if constexpr (kDistance4) {
    // Every quadruple (a, b, c, d) of indices 0..42; the 44th position of the
    // last three dimensions is never used.
    for (int a = 0; a <= 42; ++a)
      for (int b = 0; b <= 42; ++b)
        for (int c = 0; c <= 42; ++c)
          std::memset(&s.quad_marks[((a * 44 + b) * 44 + c) * 44], 0,
                      43 * sizeof(std::int32_t));
  }
  s.current_class = 2;
}

}  // namespace sdcodes
