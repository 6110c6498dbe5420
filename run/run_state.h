// What the drivers of a run write (run/, menu/, mpi/): its settings, the
// code being processed, the counters, the output files and the start-up
// tables.
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/types.h"

namespace sdcodes {

// The files of a run as the drivers see them (run/): the names of the
// output files (for messages), whether writing one of them failed, and what
// the input scan refused or converted.
inline constexpr int kOutputFiles = 5;        // M, S, R, Mas, "rr.2"
inline constexpr int kOutputNameSize = 256;
struct RunFileState {
  char names[kOutputFiles][kOutputNameSize];
  bool write_failed;
  std::int32_t failed_file;  // index into names of the first failure
  std::int32_t records_refused;
  std::int32_t records_converted;
  bool compress;  // M and S written zstd-compressed, their names ending in .zst
};

struct RunState {
  // ===== Run settings and counters (run/, menu/, mpi/) =====================
  std::int32_t target_dimension;
  std::int32_t penultimate_dimension;
  std::int32_t interval_size;
  std::int32_t interval_number;
  bool print_matrices;

  GeneratorMatrix current_matrix;
  std::int64_t matrix_number;
  std::uint64_t generated_codes;
  std::uint64_t canonical_forms;
  std::uint64_t inequivalent_codes;
  std::uint64_t distance8_levels;
  Large code_number;

  // Output files of the run (null when closed) and, in the MPI programs, the
  // process log.  A non-null log_file means: diagnostics go to the log and
  // nothing waits for a key (the sink of state/diagnostics.h).
  std::FILE* m_file;
  std::FILE* s_file;
  std::FILE* r_file;
  std::FILE* mas_file;
  std::FILE* rr_file;
  std::FILE* log_file;
  bool mpi_program;  // true in the MPI programs (progress lines are off)
  RunFileState run_files;
};

// Program start: target dimension 21, interval 1 of size 1000, matrices
// printed.
void InitRunSettings(RunState& run);
// The dimension of the codes a run constructs, and with it the dimension of
// the last step's parents (where the distance-6 candidate classes and the
// minimum-weight list are kept).
inline void SetTargetDimension(RunState& run, int target) {
  run.target_dimension = target;
  run.penultimate_dimension = target - 1;
}
// Start of a run: the code number 0 (its digits of an earlier run
// released), no record read, every counter 0.
void PrepareRunState(RunState& run);
// Releases the code number's digits.
void ReleaseRunState(RunState& run);

}  // namespace sdcodes
