// The one context of a run.
//
// Every table, counter and exact number of the generator lives in one
// GeneratorState, sized once for the largest codes the system handles:
// length 42 (43 columns with an unused index 0), dimension 21 (23 rows),
// 330000 recorded codewords per enumeration level.  Nothing is resized or
// allocated per code; the only heap blocks are the two partition stacks of
// the canonical search (allocated by PrepareRun) and the digit arrays of the
// Large numbers.
//
// The object is zero-initialised static storage (see GlobalState()), so every
// member starts at zero / empty; InitSettings and PrepareRun set the rest.
// Members must therefore have no default member initialisers: a non-trivial
// initialiser would move the whole object (about 150 MB) into the executable
// image.  With the two heap partition stacks (about 200 MB) a process
// reserves some 350 MB, of which a run touches only what its codes need.
#pragma once

#include <cstdint>
#include <cstdio>

#include "state/config.h"

// One binary vector of length at most 42.  Column j (0-based) of a vector of
// length n is bit n-1-j; coordinate c (1-based) is bit n-c.
using Word = std::uint64_t;

// ---------------------------------------------------------------------------
// Fixed sizes.
inline constexpr int kColumns = 43;          // lengths up to 42, index 0 unused
inline constexpr int kRows = 23;             // dimension up to 21 plus slack
inline constexpr int kMaxStoredWords = 330000;
inline constexpr int kRowCapacity = 330003;  // rows of a RowPartition
inline constexpr int kLevels = 51;           // search levels 1..50
inline constexpr int kMaxGenerators = 149;   // stored automorphism generators
// Index of the minimum-weight list at which "Wrong" is reported.
inline constexpr int kMinWeightReportIndex = 3381;
// The minimum-weight list keeps growing past the reported limit: words of one
// level all fit, and a later level only appends copies of words already
// listed, so nothing of value is ever dropped.
inline constexpr int kMinWeightCapacity = kMaxStoredWords + 1;
inline constexpr int kWeight4Capacity = 5000;    // weight4_words, 1-based
// Classes are identified by (half weight <= 21, invariant <= 118); the class
// arrays have room for every such pair, so more than 111 classes never
// overrun (the "NNNN" diagnostic is still shown at exactly 111).
inline constexpr int kClassCapacity = 44 * 130;
inline constexpr int kCandidateListSize = 524291;
inline constexpr int kCandidateCountIndex = 524289;
inline constexpr int kOrbitMarks = 1048584;
inline constexpr int kOrbitQueue = 1050000;
// Ordered 4-tuples of distinct coordinates of a length-42 code: the largest
// possible orbit of the quadruple traversal.
inline constexpr int kQuadQueue = 42 * 41 * 40 * 39;
inline constexpr int kPairQueue = 1799;

// ---------------------------------------------------------------------------
// Exact non-negative decimal integer, one digit (0..9) per byte, most
// significant first.  Empty state: digits null, length 0, both flags 0.
struct Large {
  std::uint8_t* digits;
  std::int32_t length;
  std::uint8_t negative;
  std::uint8_t initialized;
};

// The 0/1 generator matrix of the code being processed.  The reader fills
// rows 0..k-1, columns 0..n-1; the search later keeps it 1-based.
struct GeneratorMatrix {
  std::int32_t entries[kRows][kColumns];
  std::int32_t n;
  std::int32_t k;
};

// Ordered partitions, stored as flat integer arrays (1-based indices).
// ColumnPartition: 1..43 elements, 44+c cell_start, 88+c cell_size,
// 132 target_cell, 133 element_count, 134 cell_count.
struct ColumnPartition {
  std::int32_t v[135];
};
inline constexpr int kColElements = 0;
inline constexpr int kColCellStart = 44;
inline constexpr int kColCellSize = 88;
inline constexpr int kColTargetCell = 132;
inline constexpr int kColElementCount = 133;
inline constexpr int kColCellCount = 134;

// RowPartition: 1..330003 elements, 330003+c cell_start, 660006+c
// cell_size, 990010 element_count, 990011 cell_count.
struct RowPartition {
  std::int32_t v[990012];
};
inline constexpr int kRowElements = 0;
inline constexpr int kRowCellStart = 330003;
inline constexpr int kRowCellSize = 660006;
inline constexpr int kRowElementCount = 990010;
inline constexpr int kRowCellCount = 990011;

// Incidence of the selected words (rows 1..count) with the coordinates
// (columns 1..length); the input of the canonical search.
struct WordIncidence {
  std::int32_t count;
  std::int32_t length;
  std::uint8_t rows[kMaxStoredWords + 1][44];
};

// Node values of one search path: level invariants and refinement hashes of
// levels 1..50 and the depth (number of individualised levels).
struct PathRecord {
  std::int32_t invariant[kLevels];
  std::uint64_t hash[kLevels];
  std::int32_t depth;
};

// A code in the centred Word layout of the augmentation search.
struct LevelCode {
  Word rows[kRows];
  std::int32_t n;
  std::int32_t k;
};

struct SupportCells {
  std::int32_t count;
  std::int32_t value[44];
  std::int32_t size[44];
  std::int32_t assigned[44];
};

struct SortedCells {
  std::int32_t count;
  std::int32_t value[44];
  std::int32_t size[44];
};

struct GeneratorState {
  // ===== Run settings and counters (run/, menu/, mpi/) =====================
  std::int32_t target_dimension;
  std::int32_t penultimate_dimension;
  std::int32_t interval_size;
  std::int32_t interval_number;
  bool print_matrices;

  GeneratorMatrix current_matrix;
  std::int32_t matrix_number;
  std::uint64_t generated_codes;
  std::uint64_t canonical_forms;
  std::int32_t inequivalent_codes;
  std::int32_t distance8_levels;
  Large code_number;

  // Output files of the run (null when closed) and, in the MPI programs, the
  // process log.  A non-null log_file means: diagnostics go to the log and
  // nothing waits for a key (see run/console.h).
  std::FILE* m_file;
  std::FILE* s_file;
  std::FILE* r_file;
  std::FILE* mas_file;
  std::FILE* rr_file;
  std::FILE* log_file;
  bool mpi_program;  // true in the MPI programs (progress lines are off)

  // ===== Start-up tables (run/startup) ======================================
  Word bit_of[64];
  Word index_bit[43];

  // ===== Large numbers and mass formula (large/) ===========================
  Large n_factorial;
  Large lnum2, lnum4, lnum6, lnum8, lnumall;

  // ===== Codeword enumeration (analysis/) ==================================
  std::int32_t code_dimension;
  std::int32_t code_length;
  Word coordinate_bit[43];
  std::int32_t code_matrix[22][43];
  std::int32_t dual_matrix[22][43];
  Word standard_rows[22];
  Word dual_rows[22];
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
  std::int32_t weight_counts[43];
  Word weight_xor[43];
  std::int32_t min_weight;
  Word min_weight_words[kMinWeightCapacity];
  std::int32_t min_weight_last;
  Word weight4_words[kWeight4Capacity + 1];  // 1-based
  std::int32_t weight4_count;
  bool weight4_overflow;  // more weight-4 words than the table holds
  std::uint8_t weight4_marks[kWeight4Capacity + 1];  // 1-based

  // ===== Word and column invariants ========================================
  std::int32_t column_invariants[43];
  Word column_xor[43];
  std::int32_t column_weights[43];
  std::int32_t word_invariants[kMaxStoredWords];
  std::int32_t class_histogram[50];
  Word column_class_vector;
  Word pair_class_vector;
  Word reference_vector;
  Word top_weight_reference;
  Word first_refinement;
  Word second_refinement;
  Word distance_group_xor[43];

  // ===== Code analysis driver ==============================================
  Word special_vector;
  bool vector_found;
  std::int32_t min_vector_weight;
  bool large_selection;

  // ===== Word classes, canonical basis, selected words =====================
  std::int32_t class_count_table[44][130];
  std::int32_t class_index_table[44][130];
  std::int32_t class_halfweight[kClassCapacity];
  std::int32_t class_invariant[kClassCapacity];
  std::int32_t class_size[kClassCapacity];
  std::int32_t class_start[kClassCapacity + 1];
  std::int32_t class_used[kClassCapacity];
  std::int32_t class_count;
  Word sorted_words[kMaxStoredWords];
  std::int32_t sorted_halfweights[kMaxStoredWords];
  std::int32_t sorted_invariants[kMaxStoredWords];
  Word basis_rows[22];
  std::int32_t basis_rank;
  Word selected_words[kMaxStoredWords];
  std::int32_t selected_word_classes[kMaxStoredWords];

  // ===== Weight-4 word test (distance 4) ===================================
  Word weight4_vector;
  std::int64_t weight4_best_count;
  std::int64_t column_score[43];
  std::uint8_t column_done[43];

  // ===== Partition refinement (canon/) =====================================
  WordIncidence word_incidence;
  ColumnPartition* column_partition_stack;  // 51 partitions, heap
  RowPartition* row_partition_stack;        // 51 partitions, heap
  std::uint64_t refinement_hash;
  std::int32_t active_column_cells[44];
  std::int32_t active_column_count;
  std::int32_t active_row_cells[kRowCapacity + 1];
  std::int32_t active_row_count;
  bool first_round;
  std::int32_t column_cell[44];
  std::int32_t row_cell[kRowCapacity + 1];
  // Scratch of one refinement step (cells are split in place).
  std::int32_t split_counts[kRowCapacity + 1];
  std::int32_t split_histogram[kRowCapacity + 1];
  std::int32_t split_elements[kRowCapacity + 1];
  std::int32_t split_starts[kRowCapacity + 1];
  // Row i of word_incidence as a mask (bit j for coordinate j), and the rows
  // of the first and the best leaf relabelled in leaf order (bit 63 - j for
  // leaf position j): refinement counts and leaf comparisons are popcounts
  // and word comparisons on these.
  Word incidence_bits[kRowCapacity + 1];
  Word first_leaf_words[kRowCapacity + 1];
  Word best_leaf_words[kRowCapacity + 1];
  // The row partition while Refine works on it: the size of every cell at
  // its start position, the start positions of the cells of two or more
  // rows in order (only those can split), and the number of cells.  The
  // partition's index arrays are rebuilt once when Refine ends.
  std::int32_t row_cell_length[kRowCapacity + 2];
  std::int32_t open_row_cells[kRowCapacity + 1];
  std::int32_t open_row_count;
  std::int32_t old_open_cells[kRowCapacity + 1];
  std::int32_t old_open_sizes[kRowCapacity + 1];
  std::int32_t row_cells_live;
  bool rows_changed;

  // ===== Search-tree steps and canonical search ===========================
  std::int32_t target_lists[kLevels][43];
  std::int32_t target_counts[kLevels];
  std::int32_t search_path[52];  // entry 51 = depth
  PathRecord current_record, first_record, best_record;
  std::int32_t equal_first[kLevels], equal_best[kLevels], compare_best[kLevels];
  std::int32_t equal_first_now, equal_best_now, compare_best_now;
  ColumnPartition orbit_partition;
  std::int32_t orbit_of[44];
  std::int32_t orbit_rep[44];
  std::int32_t leaf_map[44];
  std::int32_t aut_generators[kMaxGenerators + 1][44];  // 1-based
  std::int32_t aut_generator_count;
  std::int32_t stabilizer_rep[44];
  std::int32_t canonical_labelling[44];  // = elements of best_leaf_columns
  std::uint8_t search_ok;
  std::int32_t search_failure;
  Large aut_order;
  std::int32_t first_path[52], best_path[52];
  RowPartition first_leaf_rows, best_leaf_rows;
  ColumnPartition first_leaf_columns, best_leaf_columns;
  std::int32_t tried_count[kLevels];
  Large orbit_length;
  Large group_order;

  // ===== Augmentation search (search/) =====================================
  LevelCode level_codes[23];
  // List a holds the candidates of dimension a (entries 1..count, count at
  // kCandidateCountIndex); list 0 doubles as candidate_classes.
  std::int32_t candidate_lists[22][kCandidateListSize];
  std::uint8_t orbit_marks[kOrbitMarks];
  std::int32_t orbit_queue[kOrbitQueue + 1];
  Word action_matrices[kMaxGenerators + 1][25];
  std::int32_t current_class;
  // Each generator's action on a-bit candidates as two lookup tables (low
  // and high half of the bits), packed one generator after the other: the
  // image of x is lo[x & mask] ^ hi[x >> h] (search/candidates.cpp).
  std::uint32_t action_images[(kMaxGenerators + 1) * 2 * 1024];

  // Distance-4 acceptance test.
  std::int32_t parent_quad[4];
  std::int32_t quad_marks[43 * 44 * 44 * 44];
  std::uint8_t quad_queue[4][kQuadQueue + 1];  // 1-based
  std::int32_t quad_queue_size;

  // Distance-6 extension step, candidate classes and acceptance test.
  std::int32_t syndrome_table[44];
  std::uint8_t syndrome_marks[kOrbitMarks];
  std::int32_t special_flags[44];
  std::int32_t coordinate_values[44];
  std::int32_t flagged_count;
  SupportCells support_cells;
  SortedCells sorted_cells;
  std::int32_t canonical_pair[2];
  std::int32_t pair_marks[43 * 44];
  std::uint8_t pair_queue[2][kPairQueue + 1];  // 1-based
  std::int32_t pair_queue_size;
  std::int32_t reference_count;
  WordIncidence reference_incidence;
  RowPartition reference_rows;
  ColumnPartition reference_columns;
};

// The process's one GeneratorState (zero-initialised static storage).
GeneratorState& GlobalState();
