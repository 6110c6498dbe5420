// The tally of a run (input codes done, where an interrupted run stopped,
// the clock) and the progress line on standard error.
//
// Progress goes to standard error only, so that transcripts of standard
// output stay exact.  On a terminal one line is rewritten in place at most
// twice a second, cut to the terminal's width (a line that wraps would
// leave a copy of itself at every update), and cleared before any byte of
// the program's own output reaches the terminal (output would otherwise
// continue the progress line); otherwise a line is written every 30
// seconds.  The environment variable SDCODES_PROGRESS=0 turns it off.
#pragma once

#include <cstddef>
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

// The progress line of a run.
struct ProgressLine {
  bool enabled;       // a line goes to standard error
  bool terminal;      // standard error is a terminal: rewrite in place
  bool line_shown;    // a terminal line is on the screen
  double period;
  double last_line;
  double last_log;
  const GeneratorState* state;  // console programs: live counters
  std::FILE* log;               // MPI master: its log
  // While a line can be on the terminal, standard output is this stream,
  // which clears the line before it writes; program_stdout is the stream
  // it stands for.
  std::FILE* guarded_stdout;
  std::FILE* program_stdout;
};

// Everything the run's progress keeps between calls: one record, owned
// here, for the one run of a process.
struct RunProgress {
  RunTally tally;
  InputCheckpoint checkpoint;  // the input code under way (console run)
  ProgressLine line;
  int countdown;               // calls of PollRun left before the clock is read
};
extern RunProgress g_run_progress;

RunTally& CurrentTally();

// The progress line cut to a terminal of the given width (columns; 0 or
// less: unknown, nothing is cut).  The line is a list of parts joined by
// ", "; the first part is always kept, the others are left out from the
// last in drop_order until the line fits, and a line that still does not
// fit is cut.  Written to out (size bytes).
void FitProgressLine(const char* const* parts, int part_count, const int* drop_order,
                     int columns, char* out, std::size_t size);

// Clears the progress line when one is on the terminal (it comes back with
// the next update).  Everything that writes to the terminal in the middle
// of a run calls it first; standard output does so by itself.
void EndProgressLine();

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
inline bool PollRun() {
  if (StopRequested()) return true;
  if (--g_run_progress.countdown <= 0) ProgressTick();
  return false;
}

// Progress of the MPI master: a worker asked for work again (finished: its
// previous code was completed), or a code was sent.
void SetProgressLog(std::FILE* log);

}  // namespace sdcodes
