/*
 * Turns sampled units into estimated totals with 95 % half-widths. StratifiedTotal returns the
 * same Estimate type its units have, so the result of one sampling stage can serve as a unit of
 * the stage before it. HalfWidth95 then reads variance and df_weight together, so the two must be
 * accumulated side by side.
 */
#include "sdcodes/estimate/estimators.h"

#include <algorithm>
#include <cmath>

namespace sdcodes::estimate {

Estimate StratifiedTotal(const std::vector<StratumSample>& strata) {
  Estimate result;
  for (const StratumSample& s : strata) {
    const double n = static_cast<double>(s.units.size());
    if (n == 0) continue;
    // With size 10 and sampled totals 3 and 5, expansion is 5, finite 0.8 and spread 2: the total
    // is 40 and term is 10 * 10 * 0.8 * 2 / 2 = 80.
    const double expansion = s.size / n;
    const double finite = n < s.size ? 1 - n / s.size : 0;
    for (int q = 0; q < kQuantityCount; ++q) {
      double sum = 0;
      double inner = 0;  // what the later stages leave uncertain
      for (const Estimate& u : s.units) {
        sum += u.total[q];
        inner += u.variance[q];
      }
      const double mean = sum / n;
      double squares = 0;
      for (const Estimate& u : s.units) squares += (u.total[q] - mean) * (u.total[q] - mean);
      const double spread = n > 1 ? squares / (n - 1) : 0;
      double inner_df = 0;
      for (const Estimate& u : s.units) inner_df += u.df_weight[q];
      const double term = s.size * s.size * finite * spread / n;
      result.total[q] += expansion * sum;
      result.variance[q] += term + expansion * inner;
      // Scaling an inner term by expansion scales its square by expansion squared and leaves its
      // degrees of freedom as they were.
      result.df_weight[q] += (n > 1 ? term * term / (n - 1) : 0) + expansion * expansion * inner_df;
    }
  }
  return result;
}

void AddEstimate(Estimate& a, const Estimate& b) {
  for (int q = 0; q < kQuantityCount; ++q) {
    a.total[q] += b.total[q];
    a.variance[q] += b.variance[q];
    a.df_weight[q] += b.df_weight[q];
  }
}

double StudentQuantile975(double df) {
  const double z = kNormal95;
  // The negated comparison also sends NaN to the normal quantile.
  if (!(df < 1e9)) return z;
  const double v = std::max(df, 2.0);
  const double z2 = z * z;
  const double g1 = (z2 + 1) * z / 4;
  const double g2 = ((5 * z2 + 16) * z2 + 3) * z / 96;
  const double g3 = (((3 * z2 + 19) * z2 + 17) * z2 - 15) * z / 384;
  const double g4 = ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) * z / 92160;
  return z + g1 / v + g2 / (v * v) + g3 / (v * v * v) + g4 / (v * v * v * v);
}

double HalfWidth95(const Estimate& e, int q) {
  const double v = std::max(0.0, e.variance[q]);
  const double df = e.df_weight[q] > 0 ? v * v / e.df_weight[q] : 1e300;
  return StudentQuantile975(df) * std::sqrt(v);
}

}  // namespace sdcodes::estimate
