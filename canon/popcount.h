// The weight of a binary vector: the processor's popcount.
#pragma once

#include <cstdint>

#include "state/types.h"

namespace sdcodes {

inline int Weight(Word w) { return __builtin_popcountll(w); }

}  // namespace sdcodes
