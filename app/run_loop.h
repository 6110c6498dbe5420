// The console run loop: the input file's records handed to the search.
#pragma once

#include "run/generator_state.h"

namespace sdcodes {

// Reads every record of the file, hands each usable record of interval
// s.run.interval_number to ProcessInputCode.  expected_k > 0 (the dimension
// the menu checked) refuses records of another dimension.  Returns false
// (after a message) when the file cannot be opened.
bool RunInputLoop(GeneratorState& s, const char* file_name, int expected_k = 0);

}  // namespace sdcodes
