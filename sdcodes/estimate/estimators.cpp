#include "sdcodes/estimate/estimators.h"

namespace sdcodes::estimate {

Estimate StratifiedTotal(const std::vector<StratumSample>& strata) {
  Estimate result;
  for (const StratumSample& s : strata) {
    const double n = static_cast<double>(s.units.size());
    if (n == 0) continue;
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
      result.total[q] += expansion * sum;
      result.variance[q] += s.size * s.size * finite * spread / n + expansion * inner;
    }
  }
  return result;
}

void AddEstimate(Estimate& a, const Estimate& b) {
  for (int q = 0; q < kQuantityCount; ++q) {
    a.total[q] += b.total[q];
    a.variance[q] += b.variance[q];
  }
}

}  // namespace sdcodes::estimate
