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
#include <functional>
#include <utility>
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
  int sample_d4 = 0;     // census: input codes drawn for the distance-4 program (0: sample)
  int children = 0;      // codes drawn at every later stage (0: 4 per input code)
  int pilot = 0;         // input codes of the first round (0: a quarter, at least 2 per stratum)
  int blocks = 4;        // blocks along the list per large stratum
  std::uint64_t seed = 1;
  // Exact totals the ratio estimates lean on (0: unknown): the mass of the
  // codes with d >= 4 (N>=4(n)), the weight-4 sum of those with d = 4
  // (M4(n)) and the number of codes with d = 2 (the codes of length n-2).
  double known_mass_d4plus = 0;
  double known_weight4_sum = 0;
  double known_codes_d2 = 0;
  // The allocation weighs the spread of y - R x (quantities ratio_of and
  // ratio_to, R from the pilot) when the estimate that matters is a ratio
  // estimate; -1: that of the number of codes and of their mass.
  int ratio_of = -1;
  int ratio_to = -1;
};

// The ratio estimates: the number of codes with d >= 4 is N>=4(n) times the
// estimated ratio of their number to their mass, and that of the codes
// with d = 4 is M4(n) times the ratio of their number to their weight-4
// sum.  Most codes near the end of a classification have small groups, so
// a code's number of descendants follows the mass they carry far more
// closely than it varies from code to code; the variance is that of the
// residuals y - R x (linearised, scaled by X / X-hat).
struct SurveyResult {
  Estimate estimate;
  Estimate ratio;          // kCodes, kCodesD2, kCodesD4, kCodesD6Plus, kCodesD4Plus
  bool has_ratio_d4plus = false;
  bool has_ratio_d4 = false;
  // The estimated variance of sum_q a[q] * (estimate of quantity q) and
  // its Satterthwaite denominator, for the linearised variance of a ratio
  // (a[kLinear] unused).
  std::function<std::pair<double, double>(const Tally& a)> variance_of;
  int sampled_d4 = 0;  // census: codes run through the distance-4 program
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

// The census of length n+4: two independent samples of the list, one
// through the distance-4 program (the codes with d = 4), one through the
// distance-6 program's two steps (d = 2 from the first step, d >= 6 from
// the second), each allocated for its own part.  With the exact totals
// known, the ratio estimates:
//   d = 4:   M4 * C4 / W4                  (C4, W4: count and weight-4 sum)
//   d >= 6:  C6 / M6 * (N>=4 - M4 * D4 / W4)   (C6, M6: count and mass of
//            d >= 6; D4 the mass of d = 4: the mass of d >= 6 is what
//            N>=4 leaves to it)
//   all:     the codes of length n+2 + both,
// the codes of large groups being rare at these lengths, the count of a
// family follows its mass closely.  Their variances are linearised, the
// two samples' parts added.
SurveyResult RunCensus(const std::vector<CodeRecord>& list, const SurveyOptions& options,
                       const PoolSettings& pool);

}  // namespace sdcodes::estimate
