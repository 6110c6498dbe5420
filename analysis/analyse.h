// Code analysis: low-weight words, invariants, classes, selected words.
#pragma once

#include <cstdint>

#include "state/generator_state.h"

// Analyses the code of dimension k, length n (n = 2k).  from_matrix: take the
// code from code_matrix (input codes); otherwise the caller has filled
// standard_rows and dual_rows (candidate codes).  On true, count =
// number of selected words (selected_words[0..count-1]) and the tables of the
// analysis are valid; false means: do not use the code.
bool AnalyseCode(GeneratorState& s, std::int32_t& k, std::int32_t& n,
                 std::int32_t& count, bool from_matrix);

// weight_counts[w] for every w <= 8 of the code left in standard_rows and
// dual_rows by the preceding analysis of the same code.
void WeightDistribution(GeneratorState& s, std::int32_t& k, std::int32_t& n);
