// The tally of a run (input codes done, where an interrupted run stopped,
// the clock) and the progress line on standard error.
//
// Progress goes to standard error only, so that transcripts of standard
// output stay exact.  On a terminal one line is rewritten in place at most
// twice a second; otherwise a line is written every 30 seconds.  The
// environment variable SDCODES_PROGRESS=0 turns it off.
#pragma once

#include <cstdint>
#include <cstdio>

#include "run/generator_state.h"
#include "run/interrupt.h"

namespace sdcodes {

struct RunTally {
  std::int64_t file_records;      // records ('?') of the input file
  std::int64_t interval_first;    // record numbers of the interval, clipped
  std::int64_t interval_last;     //   to the file (first > last: empty)
  std::int64_t handed_out;        // input codes started (MPI: sent)
  std::int64_t done;              // input codes fully processed
  std::int64_t first_unfinished;  // record number; 0 when none
  int stop_signal;                // the signal that stopped the run, or 0
  double start_seconds;           // monotonic clock at the start of the run
  // Counters of the codes written (the MPI master's are the workers' totals).
  std::uint64_t codes_found;
  std::uint64_t extensions;
  std::uint64_t canonical_forms;
  // The sum that decides completeness, as written: distance 6 lnumall,
  // distance 4 lnum4 (copied, the run's sums are released before the
  // summary is written).
  Large decisive_sum;
};

RunTally& CurrentTally();

// Seconds on the monotonic clock.
double MonotonicSeconds();

std::int64_t IntervalRecords(const RunTally& t);

// Number of '?' in the file (every one starts a record); 0 when it cannot be
// read.
std::int64_t CountRecords(const char* path);

// Starts the tally of a run over input_path: counts its records, places the
// interval, starts the clock and the progress line (when enabled and
// show_progress), and installs the interrupt handlers.
void BeginRun(GeneratorState& s, const char* input_path, bool show_progress);
// Stops the progress line (a terminal line is cleared), restores the signal
// handlers and takes the counters and the deciding sum of s into the tally.
void EndRun(const GeneratorState& s);

// Console run loop, around the processing of one input code.  EndInputCode
// answers false when the run was stopped during the code: its output has
// been dropped (files cut back, counters and sums restored) and the caller
// must end the loop.
void BeginInputCode(GeneratorState& s);
bool EndInputCode(GeneratorState& s);
// The run loop reached record matrix_number and is stopping before it: the
// next record of the interval is the first one not finished.
void NoteStopBefore(GeneratorState& s);

// Copies the counters and the deciding sum of s into the tally.
void TallyCounters(const GeneratorState& s);

// Writes a progress line when one is due; cheap otherwise.  The MPI master
// also writes every line into its log.
void ProgressTick();

// Called by the search for every candidate: true when the run must stop.
// Every few calls it looks at the clock for the progress line.
extern int g_progress_countdown;
inline bool PollRun() {
  if (StopRequested()) return true;
  if (--g_progress_countdown <= 0) ProgressTick();
  return false;
}

// Progress of the MPI master: a worker asked for work again (finished: its
// previous code was completed), or a code was sent.
void SetProgressLog(std::FILE* log);

}  // namespace sdcodes
