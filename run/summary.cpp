// The summary of a run and its verdict.
#include "run/summary.h"

#include <cinttypes>

#include "large/large.h"
#include "large/mass.h"
#include "run/exit_status.h"
#include "run/input_file.h"
#include "run/interrupt.h"

namespace sdcodes {

namespace {

// A run filtered by minimum distance D > 2 (distance 6): D = 4 seeks the
// codes without words of weight 2, which N>=4(n) counts; for D >= 6 no
// mass formula counts the codes it seeks.
constexpr int kNoWeight2Distance = 4;
// A D of 2 or less excludes nothing, because every word of a self-dual code has even weight; such
// a run is judged like an unfiltered one.
bool Filtered(const GeneratorState& s) { return kDistance6 && s.search.min_distance > 2; }
bool FilterWithoutFormula(const GeneratorState& s) {
  return Filtered(s) && s.search.min_distance > kNoWeight2Distance;
}

// The sum that decides completeness and its closed form.
struct MassCheck {
  Large found;     // a copy of the deciding sum
  Large expected;  // N(n) or M4(n)
};

// Picks the closed form for the length n = 2k. For D >= 6 expected gets N>=4(n), which also counts
// codes the run does not seek, so callers must test FilterWithoutFormula before they compare the
// two values.
void ComputeMassCheck(const GeneratorState& s, const RunTally& t, MassCheck& m) {
  const std::uint32_t n = static_cast<std::uint32_t>(2 * s.run.target_dimension);
  // A tally whose sum has no digits counts as 0, so that the comparison below still has two
  // numbers to work on.
  if (t.decisive_sum.digits != nullptr) {
    SetLarge(m.found, t.decisive_sum);
  } else {
    StrToNum(m.found, "0");
  }
  if constexpr (kDistance4) {
    MassWeight4Pairs(n, m.expected);
  } else if (Filtered(s)) {
    MassNoWeight2(n, m.expected);  // the formula of D = 4
  } else {
    MassWithoutBinomial(n, m.expected);
  }
}

void Line(std::FILE* out, const char* label, const Large& value) {
  std::fputs(label, out);
  PrintFileLarge(value, out);
  std::fputs("\n", out);
}

}  // namespace

// The order of the tests is the rule. A write failure outranks an interruption, and both outrank
// the sums, since neither kind of run may be called complete even if its mass happens to match.
// The filter comes before ComputeMassCheck because its expected value means nothing for D >= 6.
Verdict JudgeRun(const GeneratorState& s, const RunTally& t) {
  if (s.run.run_files.write_failed) return Verdict::kFailed;
  if (t.first_unfinished != 0) return Verdict::kInterrupted;
  if (FilterWithoutFormula(s)) return Verdict::kFiltered;
  MassCheck m{};
  ComputeMassCheck(s, t, m);
  // The comparison is exact, without a tolerance. A sum above the closed form is also kPartial;
  // only the summary tells the two cases apart, by its missing or excess line.
  const bool equal = CompareLarge(m.found, m.expected) == 0;
  return equal ? Verdict::kComplete : Verdict::kPartial;
}

Verdict WriteRunSummary(std::FILE* out, const GeneratorState& s, const RunTally& t) {
  const int n = 2 * s.run.target_dimension;
  const Verdict verdict = JudgeRun(s, t);
  // With an interval size of 0 or less there is nothing to divide the file by, so the count is
  // shown as 0 and IntervalCount is not called.
  const int intervals = s.run.interval_size > 0
                            ? IntervalCount(static_cast<int>(t.file_records), s.run.interval_size)
                            : 0;
  std::fputs("\nsummary of the run\n", out);
  std::fprintf(out, "input codes processed: %" PRId64 " of %" PRId64 " in the file", t.done,
               t.file_records);
  if (IntervalRecords(t) > 0) {
    std::fprintf(out, " (interval %d of %d: records %" PRId64 " to %" PRId64 ")\n",
                 s.run.interval_number, intervals, t.interval_first, t.interval_last);
  } else {
    std::fprintf(out, " (interval %d of %d: no records)\n", s.run.interval_number, intervals);
  }
  if (Filtered(s)) {
    std::fprintf(out, "filter: minimum distance >= %d; %s\n", s.search.min_distance,
                 FilterWithoutFormula(s)
                     ? "no mass formula counts these codes alone, so the verdict is filtered"
                     : "N>=4(n) counts these codes");
  }
  std::fprintf(out, "codes found: %" PRIu64 "\n", t.codes_found);
  std::fprintf(out, "extensions tested: %" PRIu64 "\n", t.extensions);
  std::fprintf(out, "canonical forms: %" PRIu64 "\n", t.canonical_forms);
  std::fprintf(out, "elapsed time: %.2f s\n", MonotonicSeconds() - t.start_seconds);

  // Computed again because JudgeRun returns only its verdict, and returns before any sum is formed
  // for failed, interrupted and some filtered runs.
  MassCheck m{};
  ComputeMassCheck(s, t, m);
  if constexpr (kDistance4) {
    std::fprintf(out, "mass check: sum of A_4 n!/|Aut| over the codes found against M4(%d)\n",
                 n);
  } else if (FilterWithoutFormula(s)) {
    std::fprintf(out, "mass check: none, no mass formula counts the codes of minimum distance "
                 ">= %d alone\n", s.search.min_distance);
  } else if (Filtered(s)) {
    std::fprintf(out, "mass check: sum of n!/|Aut| over the codes found against N>=4(%d)\n", n);
  } else {
    std::fprintf(out, "mass check: sum of n!/|Aut| over the codes found against N(%d)\n", n);
  }
  if (verdict == Verdict::kFailed) {
    // What the run computed is not what its files hold.
    Line(out, "found mass (of the codes computed, not all of them in the files): ", m.found);
  } else {
    Line(out, "found mass: ", m.found);
  }
  const bool formula = !FilterWithoutFormula(s);
  if (formula) Line(out, "expected mass: ", m.expected);
  // An order of 0 suppresses both the missing and the excess line. It is forced for a failed run,
  // whose sum does not describe its files, and where no formula applies; an interrupted run still
  // shows what is missing.
  const int order = verdict == Verdict::kFailed || !formula ? 0 : CompareLarge(m.found, m.expected);
  if (order < 0) {
    // The subtraction works in place, so it is done on a copy, and always smaller from larger. At
    // length 8, N(8) = 135 is 105 for the sum of four i2 and 30 for e8: a list with e8 alone shows
    // 30 found and 105 missing.
    Large missing{};
    SetLarge(missing, m.expected);
    SubtractLarge(missing, m.found);
    Line(out, "missing mass: ", missing);
  } else if (order > 0) {
    // More than the closed form: a code counted twice or a wrong group
    // order; never complete.
    Large excess{};
    SetLarge(excess, m.found);
    SubtractLarge(excess, m.expected);
    Line(out, "excess mass (the list cannot be right): ", excess);
  }
  if constexpr (kDistance4) {
    // For lists completed by the codes of minimum distance >= 6.
    Large all{};
    MassNoWeight2(static_cast<std::uint32_t>(n), all);
    std::fprintf(out, "mass of all codes without weight-2 words N>=4(%d): ", n);
    PrintFileLarge(all, out);
    std::fputs("\n", out);
  }
  if (verdict == Verdict::kInterrupted) {
    if (t.stop_signal != 0) {
      std::fprintf(out, "stopped by signal %d; ", t.stop_signal);
    } else {
      std::fputs("stopped by a worker that received a signal; ", out);
    }
    std::fprintf(out, "first input code not finished: record %" PRId64 "\n",
                 t.first_unfinished);
  }
  if (verdict == Verdict::kFailed) {
    const RunFileState& files = s.run.run_files;
    // An index outside 0 to kOutputFiles - 1 names no file of this process; the test keeps names
    // from being read out of bounds.
    if (files.failed_file >= 0 && files.failed_file < kOutputFiles) {
      std::fprintf(out, "output file not written completely: %s\n", files.names[files.failed_file]);
    } else {
      std::fputs("output file not written completely: one of another process (its log names it)\n",
                 out);
    }
  }
  const char* word = verdict == Verdict::kComplete    ? "complete"
                     : verdict == Verdict::kPartial   ? "partial"
                     : verdict == Verdict::kFailed    ? "failed"
                     : verdict == Verdict::kFiltered  ? "filtered"
                                                      : "interrupted";
  std::fprintf(out, "verdict: %s\n", word);
  std::fflush(out);
  return verdict;
}

int FinishConsoleRun(const GeneratorState& s) {
  RunTally& t = CurrentTally();
  const Verdict v = WriteRunSummary(stdout, s, t);
  if (v == Verdict::kFailed) return kExitOutputWrite;
  // A signal decides the exit status even when the last record was finished and the verdict is
  // complete. Without a recorded signal number SIGTERM stands in, giving 128 + 15 = 143. Partial
  // and filtered runs end with 0.
  if (v == Verdict::kInterrupted || t.stop_signal != 0) {
    return InterruptExitStatus(t.stop_signal != 0 ? t.stop_signal : SIGTERM);
  }
  return 0;
}

}  // namespace sdcodes
