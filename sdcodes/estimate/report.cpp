/*
 * Sets an estimate beside the values known exactly and prints both as a table. KnownValues decides
 * from the route, the target and the minimum distance which quantities have an exact value, and
 * PrintReport hands that table on to PrintRow, which adds a comparison wherever an entry is marked
 * known. ListIsComplete tests the input list by its mass; exact values describe the full set of
 * codes, so they suit a survey whose list passed that test. Covers and the printed interval share
 * one half-width, so "inside" agrees with the bounds shown up to a small rounding allowance.
 */
#include "sdcodes/estimate/report.h"

#include <cmath>
#include <cstdlib>

#include "sdcodes/estimate/quantities.h"
#include "sdcodes/lists/exact_int.h"
#include "sdcodes/lists/list_check.h"

namespace sdcodes::estimate {

namespace {

ExactValue FromExact(const ExactInt& x) {
  return ExactValue{true, ExactAsDouble(x), ExactText(x)};
}

ExactValue FromCount(long long count) {
  // KnownCodeCount returns 0 for a length it has no count for, so zero is stored as not known
  // rather than as an exact zero.
  return ExactValue{count > 0, static_cast<double>(count), std::to_string(count)};
}

double HalfWidth(const Estimate& e, int q) { return HalfWidth95(e, q); }

// How a value is printed: counts whole, masses with seven digits, hours
// and gigabytes with five.
enum class Style { kCount, kMass, kAmount };

std::string Number(double x, Style style) {
  char text[64];
  // Counts from 1e15 on drop through to the exponent form, since their last digits would mean
  // little and would break the column width.
  if (style == Style::kCount && std::fabs(x) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", x);
  } else if (style == Style::kAmount) {
    std::snprintf(text, sizeof text, "%.5g", x);
  } else {
    std::snprintf(text, sizeof text, "%.6e", x);
  }
  return text;
}

// One line: name, estimate, interval, its half-width in per cent, and the
// exact value with whether the interval holds it.  The value printed is
// the quantity / unit.
void PrintRow(std::FILE* out, const std::string& name, const Estimate& e, int q, double unit,
              Style style, const ExactValues& exact) {
  const double x = e.total[q] / unit;
  const double h = HalfWidth(e, q) / unit;
  // A zero estimate prints 0 % here instead of dividing by zero, even when its half-width is not
  // zero.
  const double relative = x != 0 ? 100 * h / std::fabs(x) : 0;
  std::fprintf(out, "  %-30s %14s  [%s, %s]  +- %.2f %%", name.c_str(), Number(x, style).c_str(),
               Number(std::max(0.0, x - h), style).c_str(), Number(x + h, style).c_str(),
               relative);
  if (exact[q].known) {
    const double v = exact[q].value / unit;
    std::fprintf(out, "   exact %s: %s (%+.2f %%)", Number(v, style).c_str(),
                 Covers(e, q, exact[q].value) ? "inside" : "OUTSIDE",
                 v != 0 ? 100 * (x - v) / v : 0.0);
  }
  std::fputs("\n", out);
}

}  // namespace

bool Covers(const Estimate& e, int q, double x) {
  // The relative 1e-9 absorbs rounding of the doubles. Without it an estimate with zero variance,
  // such as a fully enumerated one, could miss its own exact value by a last digit.
  return std::fabs(e.total[q] - x) <= HalfWidth(e, q) + 1e-9 * std::fabs(x);
}

// Adds up n!/|Aut C| over the records and compares it with the mass formula for self-dual codes of
// length n. At length 4 the single code has |Aut C| = 8, and 24 / 8 = 3 matches the formula. The
// sum is kept in exact integers because a double could hide a missing code whose share is small.
bool ListIsComplete(const std::vector<CodeRecord>& list) {
  if (list.empty()) return false;
  const int n = list[0].n;
  const ExactInt factorial = ExactFactorial(n);
  ExactInt mass;
  for (const CodeRecord& c : list) {
    ExactInt aut, share;
    // The order matters: the length and the parsed group order are checked before the division,
    // and zero is ruled out as a divisor. One record that fails a step makes the whole list count
    // as not complete.
    if (c.n != n || !ParseExact(c.aut_order, aut) || IsZero(aut) ||
        !DivideExact(factorial, aut, share) || !AddExact(mass, share)) {
      return false;
    }
  }
  return CompareExact(mass, MassFormulaValue(MassTarget::kAll, n)) == 0;
}

// Fills in the quantities that have an exact value for this kind of survey and leaves the others
// as initialised, which PrintRow takes as not known. target_length is the code length n, twice the
// dimension in options.target. An entry set here must describe exactly the codes the route
// tallies, or the report would call a good estimate OUTSIDE.
ExactValues KnownValues(const SurveyOptions& options, int target_length) {
  ExactValues v{};
  const int n = target_length;
  // The codes of minimum distance at least 4 are those without words of
  // weight 2: N>=4(n) and M4(n) still count them; nothing counts those of
  // 6 and more alone.
  if (options.min_distance == 4 && options.route == Route::kDistance6 && options.target != 20) {
    v[kMassD4Plus] = FromExact(MassFormulaValue(MassTarget::kNoWeight2, n));
    v[kMass] = v[kMassD4Plus];
    v[kWeight4SumD4] = FromExact(MassFormulaValue(MassTarget::kWeight4Pairs, n));
    if (KnownCodeCount(n) > 0 && KnownCodeCount(n - 2) > 0) {
      // Adding a weight-2 pair to a code of length n - 2 gives the codes of length n with distance
      // 2, so the difference counts the rest. At n = 16 that is 7 - 4 = 3.
      v[kCodesD4Plus] = FromCount(KnownCodeCount(n) - KnownCodeCount(n - 2));
      v[kCodes] = v[kCodesD4Plus];
    }
    return v;
  }
  // Other distance bounds leave a set of codes that none of the formulas below describes.
  if (options.min_distance > 0) return v;
  if (options.route == Route::kDistance4) {
    v[kWeight4SumD4] = FromExact(MassFormulaValue(MassTarget::kWeight4Pairs, n));
    return v;
  }
  // The target-20 rule keeps the codes of distance 6 and more only: their
  // mass alone has no formula (the census adds the other distances).
  if (options.route == Route::kDistance6 && options.target == 20) return v;
  const ExactInt all = MassFormulaValue(MassTarget::kAll, n);
  const ExactInt no_weight2 = MassFormulaValue(MassTarget::kNoWeight2, n);
  // Codes with a word of weight 2 are those in the full mass but not in the mass without such
  // words, so their mass is found by subtraction from a copy.
  ExactInt weight2 = all;
  SubtractExact(weight2, no_weight2);
  v[kMass] = FromExact(all);
  v[kMassD4Plus] = FromExact(no_weight2);
  v[kMassD2] = FromExact(weight2);
  v[kWeight4SumD4] = FromExact(MassFormulaValue(MassTarget::kWeight4Pairs, n));
  v[kCodes] = FromCount(KnownCodeCount(n));
  v[kCodesD2] = FromCount(KnownCodeCount(n - 2));
  if (v[kCodes].known && v[kCodesD2].known) {
    v[kCodesD4Plus] = FromCount(KnownCodeCount(n) - KnownCodeCount(n - 2));
  }
  return v;
}

// Prints the header, then the direct estimates, the ratio estimates if there are any, the masses,
// and last the CPU time and output size. Values stay in their tallied units, seconds and bytes,
// until PrintRow divides them by the unit it is given.
void PrintReport(std::FILE* out, const ReportHeader& header, const SurveyOptions& options,
                 const SurveyResult& result, const ExactValues& exact) {
  const Estimate& e = result.estimate;
  const int n = 2 * options.target;
  const char* route = options.route == Route::kDistance4   ? "distance-4 program"
                      : options.route == Route::kCensus    ? "census (d = 2 from length n+2, "
                                                             "distance-4 and distance-6 programs)"
                                                           : "distance-6 program";
  std::fprintf(out, "estimate of the codes of length %d from %s (%d codes of length %d%s)\n", n,
               header.input.c_str(), header.list_codes, header.list_length,
               header.list_complete ? ", complete: its mass is N(n)" : "");
  std::fprintf(out, "route: %s", route);
  if (options.min_distance > 0) std::fprintf(out, ", minimum distance >= %d", options.min_distance);
  std::fprintf(out, "\nsample: seed %llu, %d strata of %d codes; codes run per stage:",
               static_cast<unsigned long long>(options.seed), result.strata, result.eligible);
  for (int c : result.sampled) std::fprintf(out, " %d", c);
  if (options.route == Route::kCensus) {
    std::fprintf(out, " (distance-6 program), %d (distance-4 program)", result.sampled_d4);
  }
  std::fprintf(out, "; %d runs, %.1f CPU-s in %.1f s\n", result.runs, result.cpu_spent,
               result.wall_seconds);
  std::fprintf(out, "95 %% intervals (estimate +- t standard errors, t of the effective degrees of freedom)%s\n",
               header.list_complete ? "" : "; the list is not complete: no exact values");
  std::fprintf(out, "codes of length %d\n", n);
  PrintRow(out, "all", e, kCodes, 1, Style::kCount, exact);
  const struct {
    const char* name;
    int q;
  } by_distance[] = {{"d = 2", kCodesD2},
                     {"d = 4", kCodesD4},
                     {"d >= 6", kCodesD6Plus},
                     {"d >= 4", kCodesD4Plus}};
  for (const auto& r : by_distance) {
    // A row with a zero estimate is still printed when an exact value is known, so that a sample
    // which missed the whole class shows up.
    if (e.total[r.q] != 0 || exact[r.q].known) PrintRow(out, r.name, e, r.q, 1, Style::kCount, exact);
  }
  for (int d = 0; d < kDistanceClasses; ++d) {
    for (int type = 1; type <= 2; ++type) {
      // The same index as in AddTargetCode; the two have to change together.
      const int q = kCodesByClass + 2 * d + (type - 1);
      if (e.total[q] == 0) continue;
      PrintRow(out, std::string("d = ") + DistanceClassName(d) + ", type " + (type == 1 ? "I" : "II"),
               e, q, 1, Style::kCount, exact);
    }
  }
  if (result.has_ratio_d4plus || result.has_ratio_d4) {
    if (options.route == Route::kCensus) {
      std::fprintf(out,
                   "codes of length %d, ratio estimates through the mass formulas (d = 4: "
                   "M4(%d) x codes / weight-4 sum; d >= 6: codes / mass x the mass N>=4(%d) "
                   "leaves to them; d = 2: the codes of length %d)\n",
                   n, n, n, n - 2);
    } else {
      std::fprintf(out,
                   "codes of length %d, ratio estimates through the mass formulas (d = 4: "
                   "M4(%d) x codes / weight-4 sum; d >= 4: N>=4(%d) x codes / mass; d = 2: "
                   "the codes of length %d)\n",
                   n, n, n, n - 2);
    }
    const Estimate& r = result.ratio;
    if (result.has_ratio_d4plus) PrintRow(out, "all", r, kCodes, 1, Style::kCount, exact);
    if (result.has_ratio_d4) PrintRow(out, "d = 4", r, kCodesD4, 1, Style::kCount, exact);
    // The d >= 6 row draws on both ratios, so it appears only when both could be formed.
    if (result.has_ratio_d4plus && result.has_ratio_d4) {
      PrintRow(out, "d >= 6", r, kCodesD6Plus, 1, Style::kCount, exact);
    }
    if (result.has_ratio_d4plus) PrintRow(out, "d >= 4", r, kCodesD4Plus, 1, Style::kCount, exact);
    if (options.route == Route::kCensus) {
      PrintRow(out, "mass of d = 4", r, kMassD4, 1, Style::kMass, exact);
      PrintRow(out, "mass of d >= 6", r, kMassD6Plus, 1, Style::kMass, exact);
    }
  }
  std::fprintf(out, "mass, sum of %d!/|Aut C|\n", n);
  const struct {
    const char* name;
    int q;
  } masses[] = {{"all", kMass},           {"d = 2", kMassD2},       {"d = 4", kMassD4},
                {"d >= 6", kMassD6Plus},  {"d >= 4", kMassD4Plus},
                {"weight-4 sum of d = 4", kWeight4SumD4}};
  for (const auto& r : masses) {
    if (e.total[r.q] != 0 || exact[r.q].known) PrintRow(out, r.name, e, r.q, 1, Style::kMass, exact);
  }
  std::fprintf(out, "CPU time of a complete run (hours; every run's start-up subtracted:");
  // A negative start-up time marks a program without a measured value, and its figure is left out.
  if (header.startup_d4 >= 0) std::fprintf(out, " %.1f ms distance 4", 1e3 * header.startup_d4);
  if (header.startup_d6 >= 0) std::fprintf(out, " %.1f ms distance 6", 1e3 * header.startup_d6);
  std::fprintf(out, ")\n");
  if (e.total[kCpuD4] != 0) PrintRow(out, "distance-4 program", e, kCpuD4, 3600, Style::kAmount, exact);
  if (e.total[kCpuD6] != 0) PrintRow(out, "distance-6 program", e, kCpuD6, 3600, Style::kAmount, exact);
  PrintRow(out, "total", e, kCpu, 3600, Style::kAmount, exact);
  // The divisor turns CPU seconds into hours shared evenly by the cores: 7200 CPU seconds on 4
  // cores give 0.5 h. cores must be at least 1.
  PrintRow(out, "wall on " + std::to_string(header.cores) + " cores", e, kCpu,
           3600.0 * header.cores, Style::kAmount, exact);
  // The MPI figure shares the work among one rank fewer, so 7200 CPU seconds with 4 ranks give
  // about 0.67 h. With one core the divisor would be zero, hence the test.
  if (header.cores > 1) {
    PrintRow(out, "wall, MPI with " + std::to_string(header.cores) + " ranks", e, kCpu,
             3600.0 * (header.cores - 1), Style::kAmount, exact);
  }
  std::fprintf(out, "output of a complete run (GB)\n");
  // The unit 1e9 makes these decimal gigabytes. KnownValues sets no entry for bytes or CPU time,
  // so with its table these rows carry no exact column.
  PrintRow(out, "with matrices (M and S)", e, kBytesWithMatrices, 1e9, Style::kAmount, exact);
  PrintRow(out, "without matrices (S)", e, kBytesWithoutMatrices, 1e9, Style::kAmount, exact);
}

}  // namespace sdcodes::estimate
