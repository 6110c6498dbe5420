// The exact numbers of the mass formula (large/): n! of the target length and
// the sums of 1/|Aut| accumulated over the codes found, in all and by the
// weight-2..8 conditions of the right-hand sides.
#pragma once

#include "state/types.h"

namespace sdcodes {

struct MassState {
  Large n_factorial;
  Large lnum2, lnum4, lnum6, lnum8, lnumall;
  // Working numbers of AccumulateMass (n!/|Aut C|, the remainder, A_w and
  // one term), kept from code to code so that their arrays are reused.
  Large class_size, remainder, weight_count, term;
};

}  // namespace sdcodes
