#include "state/generator_state.h"

namespace sdcodes {

// Zero-initialised static storage: the tables cost address space only until
// they are touched, and every member starts at zero / empty.
GeneratorState& GlobalState() {
  static GeneratorState state;
  return state;
}

}  // namespace sdcodes
