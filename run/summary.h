// The summary after the end-of-run report and its verdict line.
//
// A labelled summary of the run, ending with one line "verdict: complete",
// "verdict: partial" or "verdict: interrupted" that a script can read.  The
// mass formula decides completeness, in exact arithmetic:
//   distance 6: sum n!/|Aut C| over the codes found = N(n);
//   distance 4: the output holds exactly the codes of minimum distance 4,
//     and codes of minimum distance 6 or more have no weight-4 words, so
//     sum A_4(C) n!/|Aut C| = M4(n) decides alone.
// A run stopped by a signal before it finished its interval is interrupted
// whatever its sums say.  A run whose output files could not be written
// completely (a full disk) has failed: its sums count codes that are not
// all in its files, so they are shown as such, never as a complete result.
// A distance-6 run filtered by minimum distance D
// (search.min_distance) is judged by the formula that counts exactly the
// codes it seeks: D = 4, the codes without words of weight 2, against
// N>=4(n); D = 2 is no filter.  For D >= 6 no mass formula counts those
// codes alone: the verdict is then "filtered", which is not a failure.
#pragma once

#include <cstdio>

#include "run/generator_state.h"
#include "run/progress.h"

namespace sdcodes {

enum class Verdict { kComplete, kPartial, kInterrupted, kFailed, kFiltered };

// Decides the verdict from the deciding sum of the tally, at the length
// 2 target_dimension of s.
Verdict JudgeRun(const GeneratorState& s, const RunTally& t);

// Writes the summary and the verdict line to out.  The counters and the
// deciding sum are those of the tally (EndRun, or the MPI master's totals).
Verdict WriteRunSummary(std::FILE* out, const GeneratorState& s, const RunTally& t);

// Console programs, after the specified report: the summary on standard
// output.  Returns the exit status the run ends with: 0, 128 + the signal
// for an interrupted run, or kExitOutputWrite for a failed one.
int FinishConsoleRun(const GeneratorState& s);

}  // namespace sdcodes
