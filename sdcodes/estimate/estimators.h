// Totals from a stratified, possibly multi-stage sample, with their
// standard errors.
//
// One stage: stratum h holds N_h units, n_h of them drawn at random without
// replacement; the total is estimated by sum_h N_h / n_h * sum_i y_i, with
// the variance estimate sum_h N_h^2 (1 - n_h/N_h) s_h^2 / n_h (s_h^2 the
// sample variance of the y_i of stratum h).
//
// Several stages: a sampled unit's own total y_i is itself estimated from
// a sample of its children (codes one step further), with a variance
// estimate v_i of its own; then s_h^2 is taken over the estimates and the
// term sum_h N_h / n_h * sum_i v_i is added (the usual unbiased estimator of
// the variance of a multi-stage sample).  Every quantity of a Tally is
// estimated at once; sums of quantities are quantities of their own, so
// their variances need no covariances.
#pragma once

#include <vector>

#include "sdcodes/estimate/quantities.h"

namespace sdcodes::estimate {

struct Estimate {
  Tally total{};
  Tally variance{};
  // Satterthwaite's denominator: the sum over the variance's terms of
  // term^2 / (its degrees of freedom).  variance^2 / df_weight is the
  // effective number of degrees of freedom of the variance estimate: few
  // when a handful of strata with a handful of codes carry most of it.
  Tally df_weight{};
};

struct StratumSample {
  double size = 0;                    // N_h
  std::vector<Estimate> units;        // the n_h sampled units
};

// The estimated total over all strata and its variance.  A stratum with a
// single unit drawn from more than one contributes no variance term of its
// own (it cannot be estimated); the samplers here never draw fewer than
// two from a stratum that has two.
Estimate StratifiedTotal(const std::vector<StratumSample>& strata);

// Adds b to a (totals and variances: independent parts).
void AddEstimate(Estimate& a, const Estimate& b);

// The half-width of the two-sided 95 % interval of a normal estimate.
constexpr double kNormal95 = 1.959963984540054;

// The 97.5 % quantile of Student's t with df degrees of freedom (at least
// 2; the normal one for df_weight 0), by the series of Abramowitz and
// Stegun 26.7.5, within 1 % from 2 degrees of freedom on.
double StudentQuantile975(double df);

// The half-width of the 95 % interval of quantity q: the t quantile of the
// effective degrees of freedom times the standard error.
double HalfWidth95(const Estimate& e, int q);

}  // namespace sdcodes::estimate
