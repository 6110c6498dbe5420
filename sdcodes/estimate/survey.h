// The sample of an estimate, stage by stage, and what it estimates.
//
// Routes:
//   distance 4  every sampled input code through the distance-4 program
//               (one step, [n, k] to [n+4, k+2], the codes with d = 4);
//   distance 6  the distance-6 program up to the target dimension; when the
//               target lies more than one dimension above the list, each
//               step but the last runs on one code to the next dimension
//               and only a sample of its children goes on (multi-stage);
//   census      every code of length n+4, from a list of length n: d = 2
//               from the children at n+2 (each such code is a code of
//               length n+2 plus a pair of twin coordinates), d = 4 from the
//               distance-4 program, d >= 6 from the distance-6 program's
//               two steps (with the target-20 rule at length 40).
//
// The top stage is drawn in two rounds: a pilot with every stratum
// represented, then the rest by Neyman's allocation with costs, from the
// spread and the CPU time the pilot saw in each stratum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdcodes/estimate/child_runs.h"
#include "sdcodes/estimate/estimators.h"
#include "sdcodes/lists/code_list.h"

namespace sdcodes::estimate {

enum class Route { kDistance4, kDistance6, kCensus };

struct SurveyOptions {
  Route route = Route::kDistance6;
  int target = 0;        // dimension of the codes estimated
  int min_distance = 0;  // > 0: only codes of at least this distance count
  int sample = 1000;     // input codes drawn
  int children = 0;      // codes drawn at every later stage (0: 4 per input code)
  int pilot = 0;         // input codes of the first round (0: a quarter, at least 2 per stratum)
  int blocks = 4;        // blocks along the list per large stratum
  std::uint64_t seed = 1;
};

struct SurveyResult {
  Estimate estimate;
  std::string failure;  // a run that failed: no estimate
  bool interrupted = false;
  int strata = 0;
  int eligible = 0;                 // input codes that can yield a code counted
  std::vector<int> sampled;         // codes run at every stage
  int runs = 0;
  double cpu_spent = 0;             // CPU seconds of all runs of the sample
  double wall_seconds = 0;
};

// The number of steps of the distance-6 program from dimension k to the
// target, and whether a code of minimum distance d, `steps` steps before
// the target, can still lead to one of distance min_distance (one step
// lowers the minimum distance of the parent by at most 2 against its child:
// the parent is the child's subcode on a pair of coordinates, shortened).
bool CanReach(int min_distance_now, int steps, int min_distance);

SurveyResult RunSurvey(const std::vector<CodeRecord>& list, const SurveyOptions& options,
                       const PoolSettings& pool);

}  // namespace sdcodes::estimate
