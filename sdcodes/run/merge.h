// The end of a run: the merged list of every interval and its verdict.
#pragma once

#include "sdcodes/run/plan.h"
#include "sdcodes/run/run_options.h"

namespace sdcodes {

// The merged list is the one `sdcodes merge` writes from the intervals' M
// files: every code checked again independently (nauty), equivalent
// duplicates left out, in an order of the classes alone, so that console,
// MPI and array runs of one classification give the same bytes.  Its sums,
// recomputed from the codes, must equal the programs' sums of the
// intervals added exactly; the verdict is then the programs' own, on the
// whole list: distance 6 the sum of n!/|Aut C| against N(n), distance 4
// (the codes of minimum distance 4 exactly) the weight-4 sum against
// M4(n).  Prints the summary and the verdict line on standard output and
// returns the exit status; a complete or partial verdict is recorded
// (merge_record.h).
int MergeRun(const RunOptions& options, const Plan& plan);

}  // namespace sdcodes
