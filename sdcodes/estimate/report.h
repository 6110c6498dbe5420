// The table of an estimate: every quantity with its 95 % interval, and
// beside it the exact value wherever a formula or a complete
// classification gives one, with whether the interval holds it.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sdcodes/estimate/survey.h"
#include "sdcodes/lists/code_list.h"

namespace sdcodes::estimate {

struct ExactValue {
  bool known = false;
  double value = 0;
  std::string text;  // exact decimal
};
using ExactValues = std::array<ExactValue, kQuantityCount>;

// True when the list's mass, sum n!/|Aut C| over its records (exactly),
// is N(n): the list holds every self-dual code of its length once.
bool ListIsComplete(const std::vector<CodeRecord>& list);

// What is known exactly of the quantities of an estimate whose input list
// is complete: the mass formulas N(n), N>=4(n), M4(n) and the numbers of
// codes of lengths up to 38.  Nothing is known of a filtered estimate
// (--min-distance) nor of the target-20 rule alone, which keeps only the
// codes of distance at least 6.
ExactValues KnownValues(const SurveyOptions& options, int target_length);

struct ReportHeader {
  std::string input;
  int list_codes = 0;
  int list_length = 0;
  bool list_complete = false;
  int cores = 1;  // the P of "on P cores"
  double startup_d4 = -1;  // CPU seconds subtracted per run (-1: program not run)
  double startup_d6 = -1;
};

void PrintReport(std::FILE* out, const ReportHeader& header, const SurveyOptions& options,
                 const SurveyResult& result, const ExactValues& exact);

// The 95 % interval of quantity q and whether it holds x.
bool Covers(const Estimate& e, int q, double x);

}  // namespace sdcodes::estimate
