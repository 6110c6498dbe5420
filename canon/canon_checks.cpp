/*
 * Rechecks the search's results from the row masks and partitions by plain counting and sorting,
 * apart from the search's incremental bookkeeping. A set of coordinates is one word with bit x for
 * coordinate x, so a row meets a cell in the popcount of an AND. The checks read a CanonState
 * whose incidence is already loaded. The orbit check also needs level 1 of the column stack to
 * hold the root partition still, and comparing two forms needs the best leaves of both searches.
 */
#include "canon/canon_checks.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "canon/canon_steps.h"
#include "large/large.h"

namespace sdcodes {

namespace {

// The cells of an ordered partition as masks of their elements' bits.
template <class Partition>
std::vector<Word> CellMasks(const Partition& p) {
  // Entry 0 stays empty so that the masks keep the 1-based cell numbers: cells {1,3} and {2} give
  // masks[1] = 10 and masks[2] = 4.
  std::vector<Word> masks(static_cast<std::size_t>(p.cell_count) + 1, 0);
  for (int c = 1; c <= p.cell_count; ++c)
    for (int i = 0; i < p.cell_size[c]; ++i)
      masks[c] |= Word{1} << p.elements[p.cell_start[c] + i];
  return masks;
}

// SplitMix64: a small generator, the same relabelling for the same seed.
std::uint64_t NextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void Shuffle(std::vector<int>& v, std::uint64_t& state) {
  // Fisher-Yates from the back: position i - 1 swaps with one of the first i positions. A vector
  // of zero or one element draws no number.
  for (std::size_t i = v.size(); i > 1; --i)
    std::swap(v[i - 1], v[NextRandom(state) % i]);
}

}  // namespace

bool PartitionIsEquitable(const CanonState& s, const RowPartition& r, const ColumnPartition& p) {
  const Word* bits = s.incidence_bits;
  const int n = p.element_count;
  const std::vector<Word> column_cells = CellMasks(p);
  for (int c = 1; c <= r.cell_count; ++c) {
    const int start = r.cell_start[c];
    const int size = r.cell_size[c];
    // Rows of the cell against every column cell.
    const Word first = bits[r.elements[start]];
    // Comparing with the first row is enough, since equal counts are transitive; a cell of one row
    // passes at once.
    for (int i = 1; i < size; ++i) {
      const Word row = bits[r.elements[start + i]];
      for (int d = 1; d <= p.cell_count; ++d)
        if (__builtin_popcountll(row & column_cells[d]) !=
            __builtin_popcountll(first & column_cells[d]))
          return false;
    }
    // Coordinates of every column cell against the rows of the cell.
    int count[kCoordinateSlots + 1] = {};
    // count[j] becomes the number of this cell's rows that contain j; x &= x - 1 drops the lowest
    // set bit after each step.
    for (int i = 0; i < size; ++i)
      for (Word x = bits[r.elements[start + i]]; x != 0; x &= x - 1) {
        const int j = __builtin_ctzll(x);
        if (j <= n) count[j] += 1;
      }
    for (int d = 1; d <= p.cell_count; ++d) {
      const int* e = p.elements + p.cell_start[d];
      for (int i = 1; i < p.cell_size[d]; ++i)
        if (count[e[i]] != count[e[0]]) return false;
    }
  }
  return true;
}

bool IsAutomorphism(const CanonState& s, const std::int32_t* generator) {
  const WordIncidence& incidence = *s.incidence;
  const int n = incidence.length;
  const int count = incidence.count;
  Word image_of_all = 0;
  for (int x = 1; x <= n; ++x) {
    const int y = generator[x];
    if (y < 1 || y > n) return false;
    image_of_all |= Word{1} << y;
  }
  // Bits 1..n: n = 4 gives 31 without bit 0, that is 30. The n images lie in 1..n, so they fill
  // this mask only when no two coincide.
  const Word all = ((Word{1} << (n + 1)) - 1) & ~Word{1};
  if (image_of_all != all) return false;  // not a permutation
  std::vector<Word> rows(s.incidence_bits + 1, s.incidence_bits + count + 1);
  std::vector<Word> images;
  images.reserve(rows.size());
  for (const Word row : rows) {
    Word image = 0;
    for (Word x = row; x != 0; x &= x - 1) image |= Word{1} << generator[__builtin_ctzll(x)];
    images.push_back(image);
  }
  // Sorting ignores row order but keeps repeats: rows {a, a, b} mapped to {b, b, a} are rejected,
  // though the two sets are equal.
  std::sort(rows.begin(), rows.end());
  std::sort(images.begin(), images.end());
  return rows == images;
}

bool OrbitsRespectRootCells(const CanonState& s) {
  const int n = s.incidence->length;
  // Testing the generators covers the whole group, whose elements are products of them.
  for (int g = 1; g <= s.aut_generator_count; ++g)
    for (int x = 1; x <= n; ++x)
      if (s.orbit_of[s.aut_generators[g][x]] != s.orbit_of[x]) return false;
  const ColumnPartition& root = s.column_partition_stack[1];
  int root_cell[kCoordinateSlots] = {};
  for (int c = 1; c <= root.cell_count; ++c)
    for (int i = 0; i < root.cell_size[c]; ++i) root_cell[root.elements[root.cell_start[c] + i]] = c;
  const ColumnPartition& orbits = s.orbit_partition;
  for (int c = 1; c <= orbits.cell_count; ++c) {
    const int* e = orbits.elements + orbits.cell_start[c];
    for (int i = 1; i < orbits.cell_size[c]; ++i)
      if (root_cell[e[i]] != root_cell[e[0]]) return false;
  }
  return true;
}

void RelabelIncidence(const WordIncidence& incidence, WordIncidence& out, std::uint64_t seed) {
  const int n = incidence.length;
  const int count = incidence.count;
  std::vector<int> coordinate(static_cast<std::size_t>(n));
  std::vector<int> row(static_cast<std::size_t>(count));
  std::iota(coordinate.begin(), coordinate.end(), 1);
  std::iota(row.begin(), row.end(), 1);
  // Shuffle advances seed, so the rows continue the sequence after the coordinates; exchanging the
  // two calls would change the structure a seed gives.
  Shuffle(coordinate, seed);
  Shuffle(row, seed);
  out.length = n;
  out.count = count;
  for (int i = 1; i <= count; ++i) {
    // With coordinate = {3, 1, 2}, a row holding 1 and 2 (mask 6) becomes one holding 3 and 1
    // (mask 10). Rows are written out of order while the source is still read, so out must be a
    // different object.
    Word to = 0;
    for (int j = 1; j <= n; ++j)
      if (Incident(incidence, i, j)) to |= Word{1} << coordinate[static_cast<std::size_t>(j - 1)];
    out.rows[row[static_cast<std::size_t>(i - 1)]] = to;
  }
}

bool SameCanonicalForm(CanonState& a, CanonState& b) {
  const int count = a.best_leaf_rows.element_count;
  if (b.best_leaf_rows.element_count != count) return false;
  if (a.incidence->length != b.incidence->length) return false;
  std::vector<Word> words_a(static_cast<std::size_t>(count) + 1);
  std::vector<Word> words_b(static_cast<std::size_t>(count) + 1);
  LeafWords(a, a.best_leaf_rows, a.best_leaf_columns, words_a.data());
  LeafWords(b, b.best_leaf_rows, b.best_leaf_columns, words_b.data());
  // Rows count from 1, so slot 0 is cleared on both sides to keep it from deciding the vector
  // comparison.
  words_a[0] = words_b[0] = 0;
  return words_a == words_b && LargeEqual(a.aut_order, b.aut_order);
}

}  // namespace sdcodes
