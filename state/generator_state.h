// The one context of a run.
//
// Every table, counter and exact number of the generator lives in one
// GeneratorState, sized once for the largest codes the system handles:
// length 42 (43 columns with an unused index 0), dimension 21 (23 rows),
// 330000 recorded codewords per enumeration level.  Nothing is resized or
// allocated per code; the only heap blocks are the two partition stacks of
// the canonical search (allocated by PrepareRun) and the digit arrays of the
// Large numbers.
//
// The object is zero-initialised static storage (see GlobalState()), so every
// member starts at zero / empty; InitSettings and PrepareRun set the rest.
// Members must therefore have no default member initialisers: a non-trivial
// initialiser would move the whole object (about 150 MB) into the executable
// image.  With the two heap partition stacks (about 200 MB) a process
// reserves some 350 MB, of which a run touches only what its codes need.
#pragma once

#include <cstdint>
#include <cstdio>

#include "analysis/analysis_state.h"
#include "canon/canon_state.h"
#include "search/search_state.h"
#include "state/config.h"
#include "state/types.h"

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
};

// The run's settings, files and counters, and one record for each part of
// the generator, owned by the folder that writes it.
struct GeneratorState {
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
  // nothing waits for a key (see run/console.h).
  std::FILE* m_file;
  std::FILE* s_file;
  std::FILE* r_file;
  std::FILE* mas_file;
  std::FILE* rr_file;
  std::FILE* log_file;
  bool mpi_program;  // true in the MPI programs (progress lines are off)
  RunFileState run_files;

  // ===== Start-up tables (run/startup) ======================================
  Word bit_of[64];
  Word index_bit[43];

  // ===== Large numbers and mass formula (large/) ===========================
  Large n_factorial;
  Large lnum2, lnum4, lnum6, lnum8, lnumall;

  AnalysisState analysis;  // analysis/
  CanonState canon;        // canon/
  SearchState search;      // search/
};

// The dimension of the codes a run constructs, and with it the dimension of
// the last step's parents (where the distance-6 candidate classes and the
// minimum-weight list are kept).
inline void SetTargetDimension(GeneratorState& s, int target) {
  s.target_dimension = target;
  s.penultimate_dimension = target - 1;
}

// The process's one GeneratorState (zero-initialised static storage).
GeneratorState& GlobalState();
