#include "run/generator_state.h"

namespace sdcodes {

// The texts of the MPI programs' logs: the distance-4 program ends them with
// " \n", the distance-6 program mostly without a line end.
const CanonLogTexts kCanonLogTexts =
    kDistance4 ? CanonLogTexts{"ERROR AUT \n", "ERROR Faund \n", "ERROR1 \n", "ERROT GCD %d \n"}
               : CanonLogTexts{"ERROR AUT \n\n", "ERROR Faund", "ERROR1", "ERROT GCD %d"};

void WireVariant(GeneratorState& s) {
  s.canon.log_texts = &kCanonLogTexts;
  s.analysis.settings.variant = kSearchVariant;
}

// Zero-initialised static storage: the tables cost address space only until
// they are touched, and every member starts at zero / empty.
GeneratorState& GlobalState() {
  static GeneratorState state;
  static const bool wired = (WireVariant(state), true);
  (void)wired;
  return state;
}

}  // namespace sdcodes
