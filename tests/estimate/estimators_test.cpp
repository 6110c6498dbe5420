// The estimators against the design itself: for small populations every
// possible sample is enumerated, so the mean of the estimates must be the
// true total (unbiasedness) and the mean of the variance estimates the
// true variance of the estimate over the samples.  A wrong finite
// population correction, a wrong expansion factor or a missing later-stage
// term fails one of the two.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "sdcodes/estimate/estimators.h"

using namespace sdcodes::estimate;

namespace {

// Every subset of `size` elements of 0 .. n-1, in turn.
void ForEachSubset(int n, int size, const std::function<void(const std::vector<int>&)>& f) {
  std::vector<int> pick(size);
  std::function<void(int, int)> rec = [&](int from, int at) {
    if (at == size) {
      f(pick);
      return;
    }
    for (int i = from; i < n; ++i) {
      pick[at] = i;
      rec(i + 1, at + 1);
    }
  };
  rec(0, 0);
}

Estimate Unit(double y, double v = 0) {
  Estimate e;
  e.total[kCodes] = y;
  e.variance[kCodes] = v;
  return e;
}

// Moments of the estimate over all samples, each with its probability.
struct Moments {
  double count = 0, sum = 0, squares = 0, variance_estimates = 0;
  void Add(const Estimate& e, double probability = 1) {
    count += probability;
    sum += probability * e.total[kCodes];
    squares += probability * e.total[kCodes] * e.total[kCodes];
    variance_estimates += probability * e.variance[kCodes];
  }
  double Mean() const { return sum / count; }
  double Variance() const { return squares / count - Mean() * Mean(); }
  double MeanVarianceEstimate() const { return variance_estimates / count; }
};

struct OneStageCase {
  const char* name;
  std::vector<std::vector<double>> strata;  // the y of every unit
  std::vector<int> drawn;                   // n_h
};

class OneStage : public ::testing::TestWithParam<OneStageCase> {};

TEST_P(OneStage, UnbiasedWithUnbiasedVariance) {
  const OneStageCase& c = GetParam();
  double truth = 0;
  for (const auto& s : c.strata) {
    for (double y : s) truth += y;
  }
  // All combinations of one subset per stratum.
  Moments m;
  std::vector<StratumSample> sample(c.strata.size());
  std::function<void(std::size_t)> rec = [&](std::size_t h) {
    if (h == c.strata.size()) {
      m.Add(StratifiedTotal(sample));
      return;
    }
    ForEachSubset(static_cast<int>(c.strata[h].size()), c.drawn[h], [&](const std::vector<int>& p) {
      sample[h].size = static_cast<double>(c.strata[h].size());
      sample[h].units.clear();
      for (int i : p) sample[h].units.push_back(Unit(c.strata[h][i]));
      rec(h + 1);
    });
  };
  rec(0);
  EXPECT_NEAR(m.Mean(), truth, 1e-9 * std::fabs(truth));
  EXPECT_NEAR(m.MeanVarianceEstimate(), m.Variance(), 1e-9 * (1 + m.Variance()));
}

INSTANTIATE_TEST_SUITE_P(
    Populations, OneStage,
    ::testing::Values(OneStageCase{"skewed", {{1, 5, 2, 90, 0}}, {2}},
                      OneStageCase{"two_strata", {{1, 5, 2, 9}, {3, 3, 80, 0, 1}}, {2, 3}},
                      OneStageCase{"stratum_taken_whole", {{4, 7}, {1, 2, 3, 50}}, {2, 2}},
                      OneStageCase{"all_alike", {{6, 6, 6}}, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two stages: n of the N parents, and m_i of each sampled parent's M_i
// children (at least two, or all, as the sampler draws them); the
// parents' estimates carry the variance of their own sample, which the
// top estimate must add (times N/n).
TEST(TwoStage, UnbiasedWithUnbiasedVariance) {
  const std::vector<std::vector<double>> families = {{1, 9, 4}, {0, 2}, {30, 1, 1, 5}, {7, 7, 2}};
  const std::vector<int> children_drawn = {2, 2, 3, 2};
  const int parents_drawn = 2;
  double truth = 0;
  for (const auto& f : families) {
    for (double y : f) truth += y;
  }
  const auto choose = [](int n, int k) {
    double c = 1;
    for (int i = 0; i < k; ++i) c = c * (n - i) / (i + 1);
    return c;
  };
  const auto parent_estimate = [](const std::vector<double>& f, const std::vector<int>& pick) {
    StratumSample s;
    s.size = static_cast<double>(f.size());
    for (int i : pick) s.units.push_back(Unit(f[i]));
    return StratifiedTotal({s});
  };
  Moments m;
  const int n = static_cast<int>(families.size());
  ForEachSubset(n, parents_drawn, [&](const std::vector<int>& parents) {
    const int a = parents[0], b = parents[1];
    const int ma = static_cast<int>(families[a].size()), mb = static_cast<int>(families[b].size());
    const double p = 1 / (choose(n, parents_drawn) * choose(ma, children_drawn[a]) *
                          choose(mb, children_drawn[b]));
    ForEachSubset(ma, children_drawn[a], [&](const std::vector<int>& pa) {
      ForEachSubset(mb, children_drawn[b], [&](const std::vector<int>& pb) {
        StratumSample top;
        top.size = n;
        top.units = {parent_estimate(families[a], pa), parent_estimate(families[b], pb)};
        m.Add(StratifiedTotal({top}), p);
      });
    });
  });
  EXPECT_NEAR(m.Mean(), truth, 1e-9 * truth);
  EXPECT_NEAR(m.MeanVarianceEstimate(), m.Variance(), 1e-9 * m.Variance());
}

TEST(AddEstimate, AddsTotalsAndVariances) {
  Estimate a = Unit(3, 2);
  AddEstimate(a, Unit(4, 5));
  EXPECT_EQ(a.total[kCodes], 7);
  EXPECT_EQ(a.variance[kCodes], 7);
}

}  // namespace

namespace {

// Student's t quantiles from the tables: the intervals of a variance that
// rests on few codes must be wider than the normal ones.
TEST(StudentQuantile, AgreesWithTheTables) {
  const struct {
    double df, quantile, tolerance;
  } table[] = {{2, 4.303, 0.05}, {5, 2.571, 0.01}, {10, 2.228, 0.002}, {30, 2.042, 0.001},
               {1e12, 1.960, 0.001}};
  for (const auto& row : table) {
    EXPECT_NEAR(StudentQuantile975(row.df), row.quantile, row.tolerance) << row.df;
  }
  // One stratum of three codes: two degrees of freedom.
  StratumSample s;
  s.size = 100;
  s.units = {Unit(1), Unit(5), Unit(9)};
  const Estimate e = StratifiedTotal({s});
  EXPECT_NEAR(HalfWidth95(e, kCodes), StudentQuantile975(2) * std::sqrt(e.variance[kCodes]),
              1e-9 * e.total[kCodes]);
}

}  // namespace
