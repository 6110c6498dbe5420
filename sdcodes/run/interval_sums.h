// The programs' mass sums of the intervals, read from their Mas files
// (run/mas_file.h) and added exactly.  The merged list's sums, recomputed
// from its codes, must equal them.
#pragma once

#include <string>
#include <vector>

#include "run/mas_file.h"
#include "sdcodes/lists/list_check.h"

namespace sdcodes {

struct IntervalSums {
  MassSums total;           // weighted[0..3]: w = 2, 4, 6, 8; all: n!/|Aut|
  bool weight8_none = false;  // length 8: the weight-8 sums are not kept
  MasText last;             // the right-hand sides, as the programs wrote them
};

// Adds the sums of every Mas file; false with the file's name in bad when
// one cannot be read or a sum does not fit.
bool AddIntervalSums(const std::vector<std::string>& mas_files, IntervalSums& sums,
                     std::string& bad);

}  // namespace sdcodes
