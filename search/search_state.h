// What the augmentation search writes: the codes of every level, candidate
// lists and orbits, the group action on candidates and the working tables of
// both acceptance tests.
#pragma once

#include <cstdint>

#include "canon/canon_state.h"
#include "state/types.h"

namespace sdcodes {

// The centred Word layout of the augmentation search.  A code of dimension
// k (length 2k) occupies bits kLayoutCentre - k .. kLayoutCentre + k - 1 of
// every row, its column c (1-based) at bit LayoutColumnBit(k, c), so column
// 1 is the highest.  Row r of the layout has its identity bit at
// kLayoutCentre + r.  Up to dimension 20 this leaves room for the new
// columns of a step on both sides of the code within 42 bits.
inline constexpr int kLayoutCentre = 21;
// Bit of column c (1..2k) of a code of dimension k.
constexpr int LayoutColumnBit(int k, int c) { return kLayoutCentre + k - c; }
// Lowest bit of a code of dimension k (its last column).
constexpr int LayoutLowestBit(int k) { return kLayoutCentre - k; }
// The free bits next to a code of dimension k: just below its last column
// and just above its first.
constexpr int LayoutBitBelow(int k) { return LayoutLowestBit(k) - 1; }
constexpr int LayoutBitAbove(int k) { return LayoutColumnBit(k, 0); }
// The identity bits of the layout rows r with bit r of y set.
constexpr Word LayoutIdentityBits(Word y) { return y << kLayoutCentre; }

// A code in the centred Word layout.
struct LevelCode {
  Word rows[kRows];
  std::int32_t n;
  std::int32_t k;
};

struct SupportCells {
  std::int32_t count;
  std::int32_t value[kCoordinateSlots];
  std::int32_t size[kCoordinateSlots];
  std::int32_t assigned[kCoordinateSlots];
};

struct SortedCells {
  std::int32_t count;
  std::int32_t value[kCoordinateSlots];
  std::int32_t size[kCoordinateSlots];
};

// A part of the search tree of one input code.  Level a of the tree lists
// the candidates of the code of dimension a; the piece follows candidate
// path[j] at the first `fixed` levels below the input code and candidates
// first..last (1-based, in list order) at the next level, and walks every
// level deeper than that whole.  Pieces with disjoint ranges at the same
// path walk disjoint subtrees: canonical augmentation decides every code
// from the code itself, so a subtree needs nothing from its siblings.
struct SearchPiece {
  std::int32_t fixed;
  std::int32_t first;
  std::int32_t last;
  std::int32_t path[kRows];
};

struct GeneratorState;

// Where the walk of the current piece stands, by level (dimension a):
// the candidate being processed and the last candidate still to do.
// `poll`, when set, is called before every candidate with its level; it may
// lower end[b] of any open level b (input_dimension <= b <= a) to hand the
// candidates above the new end to another process.
struct SearchWalk {
  SearchPiece piece;
  std::int32_t input_dimension;
  std::int32_t current[kRows];
  std::int32_t end[kRows];
  void (*poll)(GeneratorState& s, int a);
};

struct SearchState {
  // The selected words of the code under test against its coordinates: the
  // input of its canonical search (built by BuildIncidence).
  WordIncidence word_incidence;

  LevelCode level_codes[kRows];
  // List a holds the candidates of dimension a (entries 1..count, count at
  // kCandidateCountIndex); list 0 doubles as candidate_classes.
  std::int32_t candidate_lists[kCodeRows][kCandidateListSize];
  std::uint8_t orbit_marks[kOrbitMarks];
  std::int32_t orbit_queue[kOrbitQueue + 1];
  Word action_matrices[kMaxGenerators + 1][25];
  std::int32_t current_class;
  // The minimum-distance filter (0: none): only the codes of the target
  // dimension with minimum distance >= min_distance are sought, and every
  // step drops the extensions that cannot lead to one (search.h).
  std::int32_t min_distance;
  // reach[a]: every extension by a candidate of list a is known to have
  // minimum distance >= reach[a], because the filter listed exactly the
  // candidates whose extensions reach that bound (0: nothing is known).
  // The analysis of such an extension skips the levels too light to hold a
  // word (min_distance.cpp).
  std::int32_t candidate_reach[kCodeRows];
  // The generators' action on a-bit candidates as two lookup tables (low
  // and high half of the bits), the images under all generators side by
  // side in each row: the image of x under generator j is
  // lo[x & mask][j] ^ hi[x >> h][j] (search/candidates.cpp).
  std::uint32_t action_images[(kMaxGenerators + 1) * 2 * 1024];

  // Both acceptance tests: the root cell of every coordinate of the code
  // under test (canon/root_cells.h), read to reject, before its canonical
  // search, an extension whose new coordinates no automorphism can carry
  // onto the canonical ones.  With full_searches set (tests only) every
  // extension that gets so far is searched.
  std::int32_t root_cells[kCoordinateSlots];
  bool full_searches;

  // Distance-4 acceptance test.
  std::int32_t parent_quad[4];
  std::int32_t quad_marks[kColumns * kCoordinateSlots * kCoordinateSlots * kCoordinateSlots];
  std::uint8_t quad_queue[4][kQuadQueue + 1];  // 1-based
  std::int32_t quad_queue_size;

  // Distance-6 extension step, candidate classes and acceptance test.
  std::int32_t syndrome_table[kCoordinateSlots];
  std::uint8_t syndrome_marks[kOrbitMarks];
  std::int32_t special_flags[kCoordinateSlots];
  std::int32_t coordinate_values[kCoordinateSlots];
  std::int32_t flagged_count;
  SupportCells support_cells;
  SortedCells sorted_cells;
  // Level a: ParentColumnsD6 of level_codes[a], for the extensions of it.
  Word parent_columns[kRows][kRows];
  std::int32_t canonical_pair[2];
  std::int32_t pair_marks[kColumns * kCoordinateSlots];
  std::uint8_t pair_queue[2][kPairQueue + 1];  // 1-based
  std::int32_t pair_queue_size;
  std::int32_t reference_count;
  WordIncidence reference_incidence;
  RowPartition reference_rows;
  ColumnPartition reference_columns;

  // The part of the current input code's tree being walked (whole by
  // default), and where the walk stands.
  SearchWalk walk;
};

// Start of a run: the quadruple marks cleared (distance 4; the orbit walks
// leave them clear) and the class of the first candidate code.
void PrepareSearch(SearchState& s);

}  // namespace sdcodes
