// Clean interruption of a run by SIGINT or SIGTERM.
//
// The handler only records the signal; the search polls the record at every
// candidate and unwinds, the run loops stop before the next input code.  The
// output of the input code that was cut off is dropped: before each input
// code the run remembers where its M and S files end and what its counters
// and mass sums hold, and an interrupted code is rolled back to that point.
// The files then hold only whole records of fully processed input codes, and
// the report that follows covers exactly those.  A second signal ends the
// process at once with 128 + that signal (a SIGTERM repeated within about a
// second counts as the first one: launchers and batch systems deliver one
// stop along several paths).
#pragma once

#include <csignal>
#include <cstdint>

#include "run/generator_state.h"

namespace sdcodes {

// 0 while the run goes on; the number of the first stopping signal after.
extern volatile std::sig_atomic_t g_stop_signal;

inline bool StopRequested() { return g_stop_signal != 0; }

// Installs the handlers of SIGINT and SIGTERM for the duration of a run (the
// previous handlers are kept) and clears the record of an earlier run.
void InstallInterruptHandlers();
// Puts the previous handlers back; the record of the signal stays.
void RestoreInterruptHandlers();

// Exit status of a run stopped by signal sig: 128 + sig.
int InterruptExitStatus(int sig);

// What an input code may change, as it was before the code started.
struct InputCheckpoint {
  long m_offset;
  long s_offset;
  std::uint64_t generated_codes;
  std::uint64_t canonical_forms;
  std::uint64_t inequivalent_codes;
  std::uint64_t distance8_levels;
  Large sums[5];      // lnum2, lnum4, lnum6, lnum8, lnumall
  Large code_number;
};

// Remembers the ends of the M and S files, the counters and the sums.
void SaveCheckpoint(const GeneratorState& s, InputCheckpoint& c);
// Cuts the M and S files back to the remembered ends and restores the
// counters and the sums.  False when a file could not be cut back.
bool RollBack(GeneratorState& s, const InputCheckpoint& c);

}  // namespace sdcodes
