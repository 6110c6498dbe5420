// What the code analysis writes: the codewords of the enumeration levels,
// their invariants and classes, the weight-4 words and the analysis' results
// (the special vector, the selected words, the minimum weight).
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/types.h"

namespace sdcodes {

// What the analysis of a code is told besides the code: the run's target
// and penultimate dimensions, the class of the candidate that made the code
// (read by the distance-6 analysis only: 2, 4, 6 or 8), where diagnostics
// go (the sink: the MPI process log; null: the console), and the search it
// serves.  The distance-4 search needs the weight-4 words and their
// invariant vector, the distance-6 search the special vector of its
// canonical pair; some log texts differ between the two programs too.
struct AnalysisSettings {
  std::int32_t target_dimension;
  std::int32_t penultimate_dimension;
  std::int32_t current_class;
  std::FILE* log_file;
  SearchVariant variant;
  // The code is known to have no word lighter than this (0 or 2: nothing
  // is known); the levels whose words would all be lighter are not
  // enumerated, as their enumeration could only find nothing.
  std::int32_t known_min_weight;
};

// What AnalyseCode hands back; the tables behind it stay in the
// AnalysisState until the next analysis.
struct AnalysisResult {
  bool ok;  // false: do not use the code
  // The automorphism-invariant vector (all-ones when none was found).
  Word special_vector;
  // Number of selected words (selected_words[0 .. selected_count - 1]);
  // 0 when ok is false.
  std::int32_t selected_count;
  // Weight of the minimum-weight list (8 when no lighter word was met).
  std::int32_t min_weight;
  // Levels of this analysis without any word of weight 1..7.
  std::int32_t distance8_levels;
};

struct AnalysisState {
  // The settings of the analysis under way (set by AnalyseCode).
  AnalysisSettings settings;
  std::int32_t distance8_levels;

  // ===== Codeword enumeration (analysis/) ==================================
  std::int32_t code_dimension;
  std::int32_t code_length;
  Word coordinate_bit[kColumns];
  std::int32_t code_matrix[kCodeRows][kColumns];
  std::int32_t dual_matrix[kCodeRows][kColumns];
  Word standard_rows[kCodeRows];
  Word dual_rows[kCodeRows];
  std::int32_t rows_limit_standard;  // L1
  std::int32_t rows_limit_dual;      // L2
  std::int32_t max_weight;           // W = L1 + L2 + 1
  bool enumeration_ok;
  std::int32_t analysis_level;
  Word stored_words[kMaxStoredWords];
  std::int32_t half_weights[kMaxStoredWords];
  std::int32_t stored_count;
  Word stored_xor;
  Word top_weight_xor;
  std::int32_t weight_counts[kColumns];
  Word weight_xor[kColumns];
  std::int32_t min_weight;
  Word min_weight_words[kMinWeightCapacity];
  std::int32_t min_weight_last;
  Word weight4_words[kWeight4Capacity + 1];  // 1-based
  std::int32_t weight4_count;
  bool weight4_overflow;  // more weight-4 words than the table holds
  std::uint8_t weight4_marks[kWeight4Capacity + 1];  // 1-based

  // ===== Word and column invariants ========================================
  std::int32_t column_invariants[kColumns];
  Word column_xor[kColumns];
  std::int32_t column_weights[kColumns];
  // The number of recorded words through each column (ColumnCountInvariant).
  std::int32_t column_word_counts[kColumns];
  std::int32_t word_invariants[kMaxStoredWords];
  std::int32_t class_histogram[50];
  Word column_class_vector;
  Word pair_class_vector;
  Word reference_vector;
  Word top_weight_reference;
  Word first_refinement;
  Word second_refinement;
  Word distance_group_xor[kColumns];

  // ===== Code analysis driver ==============================================
  Word special_vector;
  bool vector_found;
  std::int32_t min_vector_weight;
  bool large_selection;

  // ===== Word classes, canonical basis, selected words =====================
  std::int32_t class_count_table[kCoordinateSlots][kClassInvariantSlots];
  std::int32_t class_index_table[kCoordinateSlots][kClassInvariantSlots];
  std::int32_t class_halfweight[kClassCapacity];
  std::int32_t class_invariant[kClassCapacity];
  std::int32_t class_size[kClassCapacity];
  std::int32_t class_start[kClassCapacity + 1];
  std::int32_t class_used[kClassCapacity];
  std::int32_t class_count;
  Word sorted_words[kMaxStoredWords];
  std::int32_t sorted_halfweights[kMaxStoredWords];
  std::int32_t sorted_invariants[kMaxStoredWords];
  Word basis_rows[kCodeRows];
  std::int32_t basis_rank;
  Word selected_words[kMaxStoredWords];
  std::int32_t selected_word_classes[kMaxStoredWords];

  // ===== Weight-4 word test (distance 4) ===================================
  Word weight4_vector;
  std::int64_t weight4_best_count;
  std::int64_t column_score[kColumns];
  std::uint8_t column_done[kColumns];
};

// Program start: the settings of the analysis that a program keeps from run
// to run (minimum weight of the special vector 2, empty minimum-weight
// list).
void InitAnalysis(AnalysisState& s);
// Start of a run: the variant it serves and cleared class tables.
void PrepareAnalysis(AnalysisState& s, SearchVariant variant);

// The analysis serves the distance-4 search (the settings' variant).
inline bool ForDistance4(const AnalysisState& s) {
  return s.settings.variant == SearchVariant::kDistance4;
}

}  // namespace sdcodes
