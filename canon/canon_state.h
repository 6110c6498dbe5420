// The incidence structures, partitions and search paths of the canonical
// search, and the working state it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "state/diagnostics.h"
#include "state/types.h"

namespace sdcodes {

// Ordered partitions of the coordinates (columns) and of the words (rows),
// all indices 1-based: elements[1 .. element_count] lists the elements cell
// after cell, cell c (1 .. cell_count) being elements[cell_start[c] ..
// cell_start[c] + cell_size[c] - 1].  Only the used part is ever copied.
struct ColumnPartition {
  std::int32_t elements[kColumns + 1];
  std::int32_t cell_start[kColumns + 1];
  std::int32_t cell_size[kColumns + 1];
  std::int32_t target_cell;  // the cell the search individualises from
  std::int32_t element_count;
  std::int32_t cell_count;
};

struct RowPartition {
  std::int32_t elements[kRowCapacity];
  std::int32_t cell_start[kRowCapacity];
  std::int32_t cell_size[kRowCapacity + 1];
  std::int32_t element_count;
  std::int32_t cell_count;
};

// A path of the search tree: the coordinates individualised at levels
// 1..depth (coordinate[d] at level d).
struct SearchPath {
  std::int32_t coordinate[kLevels];
  std::int32_t depth;
  std::int32_t& operator[](int d) { return coordinate[d]; }
  std::int32_t operator[](int d) const { return coordinate[d]; }
};

// Incidence of the selected words (rows 1..count) with the coordinates
// (columns 1..length); the input of the canonical search.  Row i is a mask:
// bit c is set when word i contains coordinate c (c = 1..length; bit 0 and
// the bits past length are clear).  This is the numbering of the whole
// canonical search (partitions, generators, labelling: coordinates 1..n),
// so the search reads the rows as they are.
struct WordIncidence {
  std::int32_t count;
  std::int32_t length;
  Word rows[kMaxStoredWords + 1];
};

// Whether word i of the incidence contains coordinate c.
inline bool Incident(const WordIncidence& incidence, int i, int c) {
  return (incidence.rows[i] >> c) & 1;
}

// Node values of one search path: level invariants and refinement hashes of
// levels 1..50 and the depth (number of individualised levels).
struct PathRecord {
  std::int32_t invariant[kLevels];
  std::uint64_t hash[kLevels];
  std::int32_t depth;
};

// A product of orbit lengths in decimal, least significant digit first.
// Each factor is at most 43 and there are at most 50 of them, so the
// product has fewer than 82 digits.
inline constexpr int kOrderDigits = 96;
struct OrderProduct {
  std::uint8_t digits[kOrderDigits];
  std::int32_t length;
};

// The texts the search writes into an MPI process log where the programs of
// the two variants differ (their console texts are the same).  The variant
// layer hands its table in (run/generator_state.cpp); without one the log
// gets the console texts.
struct CanonLogTexts {
  const char* generator_table_full;  // "ERROR AUT"
  const char* leaf_depth_differs;    // "ERROR Faund"
  const char* no_target_cell;        // "ERROR1"
  const char* paths_agree_format;    // "ERROT GCD", one %d: the level
};

// Why a search stopped early: its first path reached the level limit, the
// generator table was full, or a later path reached the level limit.  The
// values are those of the "ERRORNUM" diagnostic.
enum class SearchFailure : std::int32_t {
  kFirstPathTooDeep = 0,
  kGeneratorTableFull = 1,
  kPathTooDeep = 3,
};

struct CanonState {
  // Where the diagnostics of the search go: the process log of an MPI
  // program, null on the console (see state/diagnostics.h).  Set by
  // CanonicalSearch.
  std::FILE* log_file;
  // The variant's log texts (null: the console texts).
  const CanonLogTexts* log_texts;
  // The structure being searched (set by LoadIncidenceBits).
  const WordIncidence* incidence;
  // The structure whose root partition level 1 holds, set by
  // RootColumnCells and cleared by the next search of any entry point, so
  // that CanonicalSearchFromRoot starts from it only right after it was
  // computed.
  const WordIncidence* root_refined;

  // ===== Partition refinement (canon/) =====================================
  ColumnPartition* column_partition_stack;  // 51 partitions, heap
  RowPartition* row_partition_stack;        // 51 partitions, heap
  std::uint64_t refinement_hash;
  std::int32_t active_column_cells[kCoordinateSlots];
  std::int32_t active_column_count;
  std::int32_t active_row_cells[kRowCapacity + 1];
  std::int32_t active_row_count;
  bool first_round;
  std::int32_t column_cell[kCoordinateSlots];
  std::int32_t row_cell[kRowCapacity + 1];
  // Scratch of one refinement step (cells are split in place);
  // split_histogram also holds LevelInvariant's prefix sums of row sums.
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
  // Bit p (word p / 64, bit p % 64) is set for every start position p of a
  // cell of the working form: the cells in order without walking through
  // row_cell_length.
  Word row_cell_starts[kRowCapacity / 64 + 2];
  // For every open cell, at its start position: the OR and the AND of its
  // rows' masks.  Rows that agree on a splitter's coordinates have equal
  // counts in it, so a cell with ((or ^ and) & splitter) == 0 cannot split
  // and is passed over without reading its rows.
  Word row_cell_or[kRowCapacity + 2];
  Word row_cell_and[kRowCapacity + 2];
  // Over all open cells: the OR of (or ^ and), the coordinates on which the
  // rows of some cell disagree (a splitter outside it splits nothing), and
  // the total number of rows.
  Word open_rows_differ;
  std::int32_t open_row_total;
  // The row partition the working form above describes (its elements and
  // cell starts; working_row_cells < 0: none).  Most refinements run on a
  // copy of the partition the one before produced (the next level of a
  // search path), and then take the working form over instead of rebuilding
  // it.
  std::int32_t working_row_elements[kRowCapacity];
  std::int32_t working_row_starts[kRowCapacity];
  std::int32_t working_row_count;
  std::int32_t working_row_cells;
  // ----- Incremental closing (canon/partition.cpp) -----
  // The start position of the first row cell split since OpenRows (a
  // position past every row when none has split): the cells before it are
  // unchanged.
  std::int32_t rows_changed_from;

  // ===== Search-tree steps and canonical search ===========================
  std::int32_t target_lists[kLevels][kColumns];
  std::int32_t target_counts[kLevels];
  SearchPath search_path;
  PathRecord current_record, first_record, best_record;
  // By level of the current path: whether it still agrees with the first
  // and with the best path, and how it compares with the best (-1 smaller,
  // 0 equal so far, 1 greater); *_now at the current level.
  bool equal_first[kLevels], equal_best[kLevels];
  std::int32_t compare_best[kLevels];
  bool equal_first_now, equal_best_now;
  std::int32_t compare_best_now;
  ColumnPartition orbit_partition;
  std::int32_t orbit_of[kCoordinateSlots];
  std::int32_t orbit_rep[kCoordinateSlots];
  std::int32_t leaf_map[kCoordinateSlots];
  std::int32_t aut_generators[kMaxGenerators + 1][kCoordinateSlots];  // 1-based
  std::int32_t aut_generator_count;
  std::int32_t stabilizer_rep[kCoordinateSlots];
  std::int32_t canonical_labelling[kCoordinateSlots];  // = elements of best_leaf_columns
  std::uint8_t search_ok;
  SearchFailure search_failure;
  Large aut_order;
  SearchPath first_path, best_path;
  RowPartition first_leaf_rows, best_leaf_rows;
  ColumnPartition first_leaf_columns, best_leaf_columns;
  std::int32_t tried_count[kLevels];
  // The orbit length counted at the level being finished, and the product
  // of the finished levels' orbit lengths: the group order as it grows.
  std::int32_t orbit_length;
  OrderProduct group_order;
  // generator_support[g]: the coordinates generator g moves (bit x for
  // coordinate x), set when the generator is stored.
  Word generator_support[kMaxGenerators + 1];
  // True while the best leaf is the first leaf (no leaf has replaced it).
  bool best_is_first;
  // LevelInvariant's sums of coordinate cells, one table per byte of a row
  // mask (see search_steps.cpp).
  std::int32_t invariant_table[6][256];
  // The leaf-order bits of every byte of a row mask, for relabelling the
  // rows of a leaf (see search_steps.cpp).
  Word relabel_table[6][256];
};

// Start of a run: canon's record gets the variant's log texts (null: the
// console texts), its group order is emptied, and the two partition stacks
// are allocated (kept across the runs of one process).  False after
// "ERROR MEM1" / "ERROR MEM3" into sink when a stack cannot be allocated;
// the program must then end.
bool PrepareCanon(CanonState& s, const CanonLogTexts* log_texts, DiagnosticSink sink);
// Releases the partition stacks and the group order's digits.
void ReleaseCanon(CanonState& s);

// The allocator of the two partition stacks (std::malloc).  Tests replace it
// to exercise the allocation-failure path; the blocks are released with
// std::free, so a replacement must return malloc-compatible memory or null.
extern void* (*g_partition_stack_allocator)(std::size_t);

// The partitions of search level d (1..50) in the two heap stacks.
inline ColumnPartition& ColumnLevel(CanonState& s, int d) {
  return s.column_partition_stack[d];
}
inline RowPartition& RowLevel(CanonState& s, int d) {
  return s.row_partition_stack[d];
}

}  // namespace sdcodes
