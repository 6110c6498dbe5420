// Ordered partitions of the words (rows) and coordinates (columns) of an
// incidence structure, and their refinement to an equitable pair.
//
// A row cell is split by a column cell according to how many coordinates of
// the column cell each of its words contains; a column cell is split by a row
// cell according to how many words of the row cell contain each coordinate.
// Alternating the two until nothing splits gives an equitable pair, which is
// determined by the structure up to isomorphism: an automorphism that fixes
// the starting partitions maps every cell onto itself, so the cells, their
// order and the hash of the sizes and positions of every split are invariants
// of the node of the search tree.
//
// Speed: the incidence is read as one 64-bit coordinate mask per row
// (incidence_bits), so the count of a row in a column cell is one popcount.
// Cells are split in place, inside the element range they already occupy;
// only the used part of a partition is ever copied, and the cell arrays are
// only rewritten from the first split cell on.  The results, including the
// element order inside every cell and every hash step, are those of building
// each refined partition anew with a stable counting sort.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "canon/canon.h"
#include "canon/canon_steps.h"
#include "run/console.h"
#include "state/config.h"

namespace {

// One step of the split hash: the product factor * z * start is formed in
// 32-bit two's-complement arithmetic, sign-extended to 64 bits and added
// modulo 2^64 before the remainder is taken.  (For very large cells the
// product wraps and the 64-bit sum wraps with it; the hash keeps that.)
inline std::uint64_t HashStep(std::uint64_t h, std::uint32_t factor,
                              std::uint32_t z, std::uint32_t start,
                              std::uint64_t modulus) {
  const std::int32_t product = static_cast<std::int32_t>(factor * z * start);
  return (h + static_cast<std::uint64_t>(static_cast<std::int64_t>(product))) %
         modulus;
}

inline Word ColumnCellMask(const ColumnPartition& p, int c) {
  const std::int32_t* v = p.v;
  const int start = v[kColCellStart + c];
  const int size = v[kColCellSize + c];
  Word mask = 0;
  for (int i = 0; i < size; ++i) mask |= Word{1} << v[kColElements + start + i];
  return mask;
}

// Mask of the coordinates that lie in cells of at least two elements.
inline Word NonSingletonColumns(const ColumnPartition& p) {
  const std::int32_t* v = p.v;
  const int cc = v[kColCellCount];
  Word mask = 0;
  for (int c = 1; c <= cc; ++c)
    if (v[kColCellSize + c] > 1) mask |= ColumnCellMask(p, c);
  return mask;
}

void ReportMissing(GeneratorState& s, const char* console_text,
                   const char* log_text) {
  ReportDiagnostic(s, console_text, 1, log_text);
}

}  // namespace

void InitUnitPartitions(ColumnPartition& p, RowPartition& r, int row_count,
                        int column_count) {
  std::int32_t* pv = p.v;
  for (int j = 1; j <= column_count; ++j) pv[kColElements + j] = j;
  pv[kColCellStart + 1] = 1;
  pv[kColCellSize + 1] = column_count;
  pv[kColElementCount] = column_count;
  // An empty set has no cell at all (a cell of size 0 would break the
  // invariant that every cell is non-empty).
  pv[kColCellCount] = column_count > 0 ? 1 : 0;

  std::int32_t* rv = r.v;
  for (int i = 1; i <= row_count; ++i) rv[kRowElements + i] = i;
  rv[kRowCellStart + 1] = 1;
  rv[kRowCellSize + 1] = row_count;
  rv[kRowElementCount] = row_count;
  rv[kRowCellCount] = row_count > 0 ? 1 : 0;
}

void CopyColumnPartition(const ColumnPartition& source,
                         ColumnPartition& destination) {
  const std::int32_t* a = source.v;
  std::int32_t* b = destination.v;
  const int ec = a[kColElementCount];
  const int cc = a[kColCellCount];
  std::memcpy(b + kColElements + 1, a + kColElements + 1, sizeof(int) * ec);
  std::memcpy(b + kColCellStart + 1, a + kColCellStart + 1, sizeof(int) * cc);
  std::memcpy(b + kColCellSize + 1, a + kColCellSize + 1, sizeof(int) * cc);
  b[kColElementCount] = ec;
  b[kColCellCount] = cc;
}

void CopyRowPartition(const RowPartition& source, RowPartition& destination) {
  const std::int32_t* a = source.v;
  std::int32_t* b = destination.v;
  const int ec = a[kRowElementCount];
  const int cc = a[kRowCellCount];
  std::memcpy(b + kRowElements + 1, a + kRowElements + 1, sizeof(int) * ec);
  std::memcpy(b + kRowCellStart + 1, a + kRowCellStart + 1, sizeof(int) * cc);
  std::memcpy(b + kRowCellSize + 1, a + kRowCellSize + 1, sizeof(int) * cc);
  b[kRowElementCount] = ec;
  b[kRowCellCount] = cc;
}

void ColumnCellIndex(GeneratorState& s, const ColumnPartition& p) {
  const std::int32_t* v = p.v;
  const int n = v[kColElementCount];
  const int cc = v[kColCellCount];
  std::uint8_t covered[kColumns + 1] = {};
  for (int c = 1; c <= cc; ++c) {
    const int start = v[kColCellStart + c];
    const int size = v[kColCellSize + c];
    for (int i = 0; i < size; ++i) {
      const int e = v[kColElements + start + i];
      if (e < 1 || e > kColumns) continue;
      s.column_cell[e] = c;
      covered[e] = 1;
    }
  }
  for (int e = 1; e <= n && e <= kColumns; ++e)
    if (!covered[e]) ReportMissing(s, "ERROR col\n", "ERROR col \n");
}

void RowCellIndex(GeneratorState& s, const RowPartition& r) {
  const std::int32_t* v = r.v;
  const int count = v[kRowElementCount];
  const int cc = v[kRowCellCount];
  // row_cell 0 doubles as "not covered".
  std::memset(s.row_cell + 1, 0, sizeof(int) * count);
  for (int c = 1; c <= cc; ++c) {
    const int start = v[kRowCellStart + c];
    const int size = v[kRowCellSize + c];
    for (int i = 0; i < size; ++i) {
      const int e = v[kRowElements + start + i];
      if (e < 1 || e > kRowCapacity) continue;
      s.row_cell[e] = c;
    }
  }
  for (int e = 1; e <= count; ++e)
    if (s.row_cell[e] == 0) ReportMissing(s, "ERROR row\n", "ERROR row \n");
}

void LoadIncidenceBits(GeneratorState& s) {
  const int count = s.word_incidence.count;
  const int n = std::min<int>(s.word_incidence.length, kColumns);
  for (int i = 1; i <= count; ++i) {
    const std::uint8_t* row = s.word_incidence.rows[i];
    Word w = 0;
    for (int j = 1; j <= n; ++j) w |= static_cast<Word>(row[j] == 1) << j;
    s.incidence_bits[i] = w;
  }
}

// Every row cell of at least two rows is split by its rows' numbers of 1s in
// column cell c, the sub-cells in increasing order of that number, the rows
// of each sub-cell in their old order.  Cells are sorted in place; the split
// cells are recorded and the cell arrays are then rebuilt from the back, so
// that a cell never overwrites one that has not been moved yet.
void RefineRowsByColumnCell(GeneratorState& s, RowPartition& r,
                            const ColumnPartition& p, int c) {
  std::int32_t* v = r.v;
  std::int32_t* el = v + kRowElements;
  std::int32_t* start = v + kRowCellStart;
  std::int32_t* size = v + kRowCellSize;
  const int cc = v[kRowCellCount];
  if (cc == v[kRowElementCount]) return;  // all singletons: nothing to do
  const Word cmask = ColumnCellMask(p, c);
  const Word* bits = s.incidence_bits;
  std::int32_t* counts = s.split_counts;
  std::int32_t* scratch = s.split_elements;
  std::int32_t* split_cell = s.split_starts;
  std::int32_t* split_pieces = s.split_histogram;
  std::int32_t* piece_sizes = s.split_sizes;
  int splits = 0;
  int pieces = 0;
  std::uint64_t h = s.refinement_hash;

  for (int j = 1; j <= cc; ++j) {
    const int m = size[j];
    if (m < 2) continue;
    const int st = start[j];
    int lo = 64, hi = -1;
    for (int i = 0; i < m; ++i) {
      const int x = __builtin_popcountll(bits[el[st + i]] & cmask);
      counts[i] = x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    if (lo == hi) {  // not split: one sub-cell of size m at position 1
      h = HashStep(h, 3, static_cast<std::uint32_t>(m), 1, 11);
      continue;
    }
    int place[65];
    for (int x = lo; x <= hi; ++x) place[x] = 0;
    for (int i = 0; i < m; ++i) ++place[counts[i]];
    int rel = 1;
    int q = 0;
    for (int x = lo; x <= hi; ++x) {
      const int z = place[x];
      if (z == 0) continue;
      h = HashStep(h, 3, static_cast<std::uint32_t>(z),
                   static_cast<std::uint32_t>(rel), 11);
      piece_sizes[pieces++] = z;
      place[x] = st + rel - 1;
      rel += z;
      ++q;
    }
    std::memcpy(scratch, el + st, sizeof(int) * m);
    for (int i = 0; i < m; ++i) el[place[counts[i]]++] = scratch[i];
    split_cell[splits] = j;
    split_pieces[splits] = q;
    ++splits;
  }
  s.refinement_hash = h;
  if (splits == 0) return;

  int extra = 0;
  for (int t = 0; t < splits; ++t) extra += split_pieces[t] - 1;
  const int new_cc = cc + extra;
  int moved_from = cc + 1;  // old cells >= moved_from are in place already
  int piece = pieces;
  for (int t = splits - 1; t >= 0; --t) {
    const int j = split_cell[t];
    const int q = split_pieces[t];
    const int unchanged = moved_from - 1 - j;
    if (unchanged > 0) {
      std::memmove(start + j + 1 + extra, start + j + 1, sizeof(int) * unchanged);
      std::memmove(size + j + 1 + extra, size + j + 1, sizeof(int) * unchanged);
    }
    extra -= q - 1;
    int pos = start[j];
    piece -= q;
    for (int u = 0; u < q; ++u) {
      start[j + extra + u] = pos;
      size[j + extra + u] = piece_sizes[piece + u];
      pos += piece_sizes[piece + u];
    }
    moved_from = j;
  }
  v[kRowCellCount] = new_cc;
}

// Every column cell of at least two coordinates is split by the number of
// words of row cell rc that contain each coordinate.  A column partition has
// at most 43 elements, so it is rebuilt in a small local copy.
void RefineColumnsByRowCell(GeneratorState& s, ColumnPartition& p,
                            const RowPartition& r, int rc) {
  std::int32_t* v = p.v;
  const int cc = v[kColCellCount];
  if (cc == v[kColElementCount]) return;
  const Word active = NonSingletonColumns(p);
  int counts[kColumns + 2];
  for (int j = 0; j <= kColumns; ++j) counts[j] = 0;
  {
    const std::int32_t* rv = r.v;
    const int st = rv[kRowCellStart + rc];
    const int m = rv[kRowCellSize + rc];
    const Word* bits = s.incidence_bits;
    for (int i = 0; i < m; ++i) {
      Word w = bits[rv[kRowElements + st + i]] & active;
      while (w) {
        ++counts[__builtin_ctzll(w)];
        w &= w - 1;
      }
    }
  }
  std::int32_t new_start[kColumns + 2];
  std::int32_t new_size[kColumns + 2];
  int new_cc = 0;
  std::uint64_t h = s.refinement_hash;
  for (int c = 1; c <= cc; ++c) {
    const int st = v[kColCellStart + c];
    const int m = v[kColCellSize + c];
    if (m < 2) {
      ++new_cc;
      new_start[new_cc] = st;
      new_size[new_cc] = m;
      continue;
    }
    // Stable insertion sort of at most 43 coordinates by count: the same
    // order as a stable counting sort.
    std::int32_t* el = v + kColElements + st;
    for (int i = 1; i < m; ++i) {
      const int e = el[i];
      const int key = counts[e];
      int k = i - 1;
      while (k >= 0 && counts[el[k]] > key) {
        el[k + 1] = el[k];
        --k;
      }
      el[k + 1] = e;
    }
    int i = 0;
    while (i < m) {
      int z = 1;
      while (i + z < m && counts[el[i + z]] == counts[el[i]]) ++z;
      h = HashStep(h, 5, static_cast<std::uint32_t>(z),
                   static_cast<std::uint32_t>(i + 1), 33);
      ++new_cc;
      new_start[new_cc] = st + i;
      new_size[new_cc] = z;
      i += z;
    }
  }
  s.refinement_hash = h;
  if (new_cc != cc) {
    std::memcpy(v + kColCellStart + 1, new_start + 1, sizeof(int) * new_cc);
    std::memcpy(v + kColCellSize + 1, new_size + 1, sizeof(int) * new_cc);
    v[kColCellCount] = new_cc;
  }
}

// Applies every active column cell to the row partition.  Afterwards the new
// row cells become the splitters of the next column step, except the largest
// piece of every old cell (the first of equally large ones): splitting by the
// rest gives the same refinement, as the largest piece is determined by the
// others and the old cell.
void RefineRowsByColumns(GeneratorState& s, RowPartition& r,
                         const ColumnPartition& p) {
  s.active_row_count = 0;
  std::int32_t* v = r.v;
  const int old_cc = v[kRowCellCount];
  const bool first = s.first_round;
  std::int32_t* old_start = s.work_rows.v;  // old cell starts, 1-based
  if (!first && s.active_column_count > 0)
    std::memcpy(old_start + 1, v + kRowCellStart + 1, sizeof(int) * old_cc);
  for (int a = 0; a < s.active_column_count; ++a)
    RefineRowsByColumnCell(s, r, p, s.active_column_cells[a]);
  const int new_cc = v[kRowCellCount];
  if (first) {
    s.first_round = false;
    for (int c = 1; c <= new_cc; ++c) s.active_row_cells[c - 1] = c;
    s.active_row_count = new_cc;
    return;
  }
  if (new_cc == old_cc) return;
  const std::int32_t* start = v + kRowCellStart;
  const std::int32_t* size = v + kRowCellSize;
  const int end_all = v[kRowElementCount] + 1;
  int nc = 1;
  int count = 0;
  for (int j = 1; j <= old_cc; ++j) {
    const int end = j < old_cc ? old_start[j + 1] : end_all;
    const int first_piece = nc;
    if (start[nc] + size[nc] == end) {  // old cell j not split
      ++nc;
      continue;
    }
    int largest = nc;
    int largest_size = size[nc];
    ++nc;
    while (nc <= new_cc && start[nc] < end) {
      if (size[nc] > largest_size) {
        largest = nc;
        largest_size = size[nc];
      }
      ++nc;
    }
    for (int u = first_piece; u < nc; ++u)
      if (u != largest) s.active_row_cells[count++] = u;
  }
  s.active_row_count = count;
}

// The column step: every active row cell splits the column partition; the
// new column cells except the largest piece of every old cell (the last of
// equally large ones) become the splitters of the next row step.
void RefineColumnsByRows(GeneratorState& s, ColumnPartition& p,
                         const RowPartition& r) {
  s.active_column_count = 0;
  std::int32_t* v = p.v;
  const int old_cc = v[kColCellCount];
  std::int32_t old_start[kColumns + 2];
  std::memcpy(old_start + 1, v + kColCellStart + 1, sizeof(int) * old_cc);
  const bool first = s.first_round;
  for (int a = 0; a < s.active_row_count; ++a) {
    if (v[kColCellCount] == v[kColElementCount]) break;  // discrete
    RefineColumnsByRowCell(s, p, r, s.active_row_cells[a]);
  }
  const int new_cc = v[kColCellCount];
  if (first) {
    s.first_round = false;
    for (int c = 1; c <= new_cc; ++c) s.active_column_cells[c - 1] = c;
    s.active_column_count = new_cc;
    return;
  }
  if (new_cc == old_cc) return;
  const std::int32_t* start = v + kColCellStart;
  const std::int32_t* size = v + kColCellSize;
  const int end_all = v[kColElementCount] + 1;
  int nc = 1;
  int count = 0;
  for (int j = 1; j <= old_cc; ++j) {
    const int end = j < old_cc ? old_start[j + 1] : end_all;
    const int first_piece = nc;
    int largest = nc;
    int largest_size = size[nc];
    ++nc;
    while (nc <= new_cc && start[nc] < end) {
      if (size[nc] >= largest_size) {
        largest = nc;
        largest_size = size[nc];
      }
      ++nc;
    }
    for (int u = first_piece; u < nc; ++u)
      if (u != largest) s.active_column_cells[count++] = u;
  }
  s.active_column_count = count;
}

void Refine(GeneratorState& s, int mode, RowPartition& r, ColumnPartition& p) {
  s.refinement_hash = 0;
  if (mode == 0) {
    const int cc = p.v[kColCellCount];
    for (int c = 1; c <= cc; ++c) s.active_column_cells[c - 1] = c;
    s.active_column_count = cc;
  }
  s.first_round = (mode == 0);
  RefineRowsByColumns(s, r, p);
  s.first_round = (mode == 0);
  RefineColumnsByRows(s, p, r);
  while (s.active_column_count > 0) {
    const int row_cells = r.v[kRowCellCount];
    const int column_cells = p.v[kColCellCount];
    RefineRowsByColumns(s, r, p);
    if (r.v[kRowCellCount] == row_cells) s.active_row_count = 0;
    if (s.active_row_count == 0) {
      s.active_column_count = 0;
      break;
    }
    RefineColumnsByRows(s, p, r);
    if (p.v[kColCellCount] == column_cells) {
      s.active_column_count = 0;
      break;
    }
  }
}
