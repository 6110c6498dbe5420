// Code analysis: low-weight words, invariants, classes, selected words.
#pragma once

#include <cstdint>

#include "analysis/analysis_state.h"

namespace sdcodes {

// Analyses the code of dimension k, length n (n = 2k).  from_matrix: take the
// code from s.code_matrix (input codes); otherwise the caller has filled
// s.standard_rows and s.dual_rows (candidate codes).  Reads settings and the
// code; writes the rest of s.  On ok the tables of the analysis (selected
// words and their classes, column invariants, weight counts, the weight-4
// words) are valid until the next analysis.
AnalysisResult AnalyseCode(AnalysisState& s, const AnalysisSettings& settings,
                           std::int32_t k, std::int32_t n, bool from_matrix);

// weight_counts[w] for every w <= 8 of the code left in standard_rows and
// dual_rows by the preceding analysis of the same code (under its settings).
void WeightDistribution(AnalysisState& s, std::int32_t k, std::int32_t n);

}  // namespace sdcodes
