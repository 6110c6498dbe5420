// What one call of `sdcodes run` was asked to do (its command line).
#pragma once

#include <string>
#include <vector>

#include "sdcodes/lists/list_scan.h"

namespace sdcodes {

struct RunOptions {
  int distance = 0;
  std::string input;
  int target = 0;         // 0: the programs' default (21; distance 4: k + 2)
  int interval_size = 1000;
  int mpi_ranks = 0;      // > 0: mpirun -np N
  std::string launcher;   // non-empty: the user's launcher command
  int only_interval = 0;  // > 0: run this interval only (one task of a job array)
  bool plan_only = false;
  int min_distance = 0;    // > 0: --min-distance D (distance 6), part of the plan
  bool compress = false;   // M and S files of the intervals and the merged list as .zst
  int jobs = 0;           // threads of the merge's check (0: the usable CPUs)
  ScanOptions merge_scan;  // --memory and --tmpdir of the final merge
  // Words passed to every program of the run after the planned arguments
  // (a filter of the programs, say).  Part of the plan: a resumed run must
  // use the same ones.
  std::vector<std::string> program_flags;
  std::string rundir;     // absolute, without a trailing '/'
};

}  // namespace sdcodes
