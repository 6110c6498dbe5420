// The plan of a RUNDIR: what it was planned for (distance, target, interval
// size, the records and intervals of the input, its size and hash, the
// programs' extra flags), written once; every later call is compared with
// it, so a run is never resumed with other parameters or another input.
#pragma once

#include <cstdint>
#include <string>

#include "sdcodes/run/run_options.h"

namespace sdcodes {

struct Plan {
  int distance = 0;
  int target = 0;
  int interval_size = 0;
  int records = 0;
  int intervals = 0;
  std::uint64_t input_bytes = 0;
  std::uint64_t input_hash = 0;
  std::string program_flags;  // words joined by one blank; empty: none
  int min_distance = 0;       // --min-distance D of every interval; 0: none
};

// What a run needs to know of its input, read in one streaming pass (lists
// of hundreds of megabytes are not held in memory): its size, an FNV-1a
// hash (64 bits: enough to tell another input from the planned one), the
// records (every '?' starts one, as the programs count them) and the
// dimension, the first number after the first '?'.
struct InputSummary {
  bool readable = false;
  std::uint64_t bytes = 0;
  std::uint64_t hash = 14695981039346656037ull;
  int records = 0;
  int first_dimension = 0;
};

InputSummary SummariseFile(const std::string& path);

// The first dimension alone, from the head of the file (0 when unreadable).
int FirstDimension(const std::string& path);

// The text of the plan file; without program flags and minimum distance
// exactly the seven lines of the first version, so older RUNDIRs keep
// resuming.
std::string PlanText(const Plan& plan);
bool ParsePlan(const std::string& text, Plan& plan);

// The plan this call asks for, from its options and its input; a value out
// of range ends the call (status 2).
Plan AskedPlan(const RunOptions& options, const InputSummary& input);

// Empty when the plans agree; otherwise the message naming the first
// difference.
std::string PlanDifference(const std::string& rundir, const Plan& planned, const Plan& asked);

// Reads RUNDIR/plan; false when it is missing or not a plan.
bool ReadPlan(const std::string& rundir, Plan& plan);

// Makes the plan of RUNDIR (with its input copy), or checks the existing one
// against this call; ends the call on a mismatch (status 23).  Several array
// tasks may start at once: the input copy is renamed into place, the plan is
// linked into place (only one link succeeds), and every caller then
// compares with the plan that won.
Plan MakeOrCheckPlan(const RunOptions& options);

}  // namespace sdcodes
