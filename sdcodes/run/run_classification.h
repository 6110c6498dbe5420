// `sdcodes run`: a whole classification as a sequence of intervals, each its
// own process, that survives being killed and resumes where it stopped.
#pragma once

#include "sdcodes/run/run_options.h"

namespace sdcodes {

// The whole call; returns the exit status (a module that ends the call
// early throws RunStopped).
int RunClassification(const RunOptions& options);

}  // namespace sdcodes
