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
// (incidence_bits), so the count of a row in a column cell is one popcount
// and the column counts of a row cell are a bit-sliced sum.  Cells are split
// in place, inside the element range they already occupy; while Refine runs,
// the row partition is kept as cell sizes at their start positions with a
// list of the cells that can still split, and its index arrays are rebuilt
// once at the end, from the first cell that split.  A column step keeps the
// column partition (at most 43 positions) as one word of cell starts with
// the masks of its cells of two or more coordinates, so the cells that can
// split are found by bit iteration.  Every open row cell carries the OR and
// the AND of its rows' masks: rows that agree on a splitter's coordinates
// cannot be split by it, and a row cell cannot split a column cell that lies
// inside its AND or outside its OR, so most cells are passed over without
// reading their rows.  Only the used part of a partition is ever copied.
// The results, including the element order inside every cell and every hash
// step, are those of building each refined partition anew with a stable
// counting sort, splitter after splitter.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "canon/canon.h"
#include "canon/canon_checks.h"
#include "canon/canon_steps.h"
#include "state/checks.h"
#include "state/diagnostics.h"

namespace sdcodes {

namespace {

// Factors and moduli of the split hash of a row step (rows split by a column
// cell) and of a column step (columns split by a row cell).
// These numbers decide which code of every equivalence class is printed and
// in which form: changing any of them changes every output file (the codes
// found stay the same classes, but other representatives are written).
constexpr std::uint32_t kRowSplitFactor = 3;
constexpr std::uint64_t kRowSplitModulus = 11;
constexpr std::uint32_t kColumnSplitFactor = 5;
constexpr std::uint64_t kColumnSplitModulus = 33;

// rows_changed_from when no row cell has split.
constexpr std::int32_t kNoRowsChanged = kRowCapacity + 1;

// The row cells whose split hash terms 3 * z * start (z, start <= m) never
// wrap in 32 bits.
constexpr int kUnwrappedRows = 26000;
static_assert(std::uint64_t{kRowSplitFactor} * kUnwrappedRows * kUnwrappedRows <
              (std::uint64_t{1} << 31));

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
  const int start = p.cell_start[c];
  const int size = p.cell_size[c];
  Word mask = 0;
  for (int i = 0; i < size; ++i) mask |= Word{1} << p.elements[start + i];
  return mask;
}

void ReportMissing(CanonState& s, const char* console_text,
                   const char* log_text) {
  ReportDiagnostic(s.log_file, console_text, 1, log_text);
}

}  // namespace

void InitUnitPartitions(ColumnPartition& p, RowPartition& r, int row_count,
                        int column_count) {
  for (int j = 1; j <= column_count; ++j) p.elements[j] = j;
  p.cell_start[1] = 1;
  p.cell_size[1] = column_count;
  p.element_count = column_count;
  // An empty set has no cell at all (a cell of size 0 would break the
  // invariant that every cell is non-empty).
  p.cell_count = column_count > 0 ? 1 : 0;

  for (int i = 1; i <= row_count; ++i) r.elements[i] = i;
  r.cell_start[1] = 1;
  r.cell_size[1] = row_count;
  r.element_count = row_count;
  r.cell_count = row_count > 0 ? 1 : 0;
}

namespace {

// Copies the used part of a column or row partition (its 1-based elements
// and cells; the target cell of a column partition is not copied).
template <class Partition>
void CopyUsedPartition(const Partition& source, Partition& destination) {
  const int ec = source.element_count;
  const int cc = source.cell_count;
  std::memcpy(destination.elements + 1, source.elements + 1, sizeof(int) * ec);
  std::memcpy(destination.cell_start + 1, source.cell_start + 1, sizeof(int) * cc);
  std::memcpy(destination.cell_size + 1, source.cell_size + 1, sizeof(int) * cc);
  destination.element_count = ec;
  destination.cell_count = cc;
}

}  // namespace

void CopyColumnPartition(const ColumnPartition& source,
                         ColumnPartition& destination) {
  CopyUsedPartition(source, destination);
}

void CopyRowPartition(const RowPartition& source, RowPartition& destination) {
  CopyUsedPartition(source, destination);
}

void ColumnCellIndex(CanonState& s, const ColumnPartition& p) {
  const int cc = p.cell_count;
  Word covered = 0;
  for (int c = 1; c <= cc; ++c) {
    const int start = p.cell_start[c];
    const int size = p.cell_size[c];
    for (int i = 0; i < size; ++i) {
      const int e = p.elements[start + i];
      if (e < 1 || e > kColumns) continue;
      s.column_cell[e] = c;
      covered |= Word{1} << e;
    }
  }
  // One report for every coordinate 1..n in no cell.
  const int n = p.element_count < kColumns ? p.element_count : kColumns;
  Word missing = (n > 0 ? ((Word{2} << n) - 2) : 0) & ~covered;
  for (; missing; missing &= missing - 1) ReportMissing(s, "ERROR col\n", "ERROR col \n");
}

void RowCellIndex(CanonState& s, const RowPartition& r) {
  const int count = r.element_count;
  const int cc = r.cell_count;
  // row_cell 0 doubles as "not covered".
  std::memset(s.row_cell + 1, 0, sizeof(int) * count);
  for (int c = 1; c <= cc; ++c) {
    const int start = r.cell_start[c];
    const int size = r.cell_size[c];
    for (int i = 0; i < size; ++i) {
      const int e = r.elements[start + i];
      if (e < 1 || e > kRowCapacity) continue;
      s.row_cell[e] = c;
    }
  }
  for (int e = 1; e <= count; ++e)
    if (s.row_cell[e] == 0) ReportMissing(s, "ERROR row\n", "ERROR row \n");
}

void LoadIncidenceBits(CanonState& s, const WordIncidence& incidence) {
  s.incidence = &incidence;
  s.working_row_cells = -1;  // its masks were those of other rows
  const int count = incidence.count;
  const int n = std::min<int>(incidence.length, kColumns);
  // Only the coordinates 1..n count: whatever else a row holds is dropped.
  const Word used = ((Word{1} << (n + 1)) - 1) & ~Word{1};
  for (int i = 1; i <= count; ++i) s.incidence_bits[i] = incidence.rows[i] & used;
}

// ---------------------------------------------------------------------------
// Row partitions in working form (see row_cell_length / open_row_cells).
// Splitting a cell never moves another cell's rows and never changes the
// start position of any cell, so cells are identified by their start
// positions while Refine runs; only the cells of two or more rows are
// visited by a row step.

namespace {

// Notes r as the partition the working form describes.
void KeepWorkingRows(CanonState& s, const RowPartition& r) {
  std::memcpy(s.working_row_elements + 1, r.elements + 1,
              sizeof(int) * r.element_count);
  std::memcpy(s.working_row_starts + 1, r.cell_start + 1,
              sizeof(int) * r.cell_count);
  s.working_row_count = r.element_count;
  s.working_row_cells = r.cell_count;
}

bool IsWorkingRows(const CanonState& s, const RowPartition& r) {
  return s.working_row_cells >= 0 && r.cell_count == s.working_row_cells &&
         r.element_count == s.working_row_count &&
         std::memcmp(s.working_row_starts + 1, r.cell_start + 1,
                     sizeof(int) * r.cell_count) == 0 &&
         std::memcmp(s.working_row_elements + 1, r.elements + 1,
                     sizeof(int) * r.element_count) == 0;
}

inline void MarkCellStart(Word* starts, int pos) {
  starts[pos >> 6] |= Word{1} << (pos & 63);
}

// Writes the start positions of the cells of the working form, in order, to
// list (they are the set bits of row_cell_starts: no walk from cell to cell
// through row_cell_length, whose every step waits for the load before);
// returns their number.
inline int ListCellStarts(const CanonState& s, int element_count,
                          std::int32_t* list) {
  const Word* starts = s.row_cell_starts;
  int k = 0;
  const int words = element_count / 64 + 1;
  for (int w = 0; w < words; ++w)
    for (Word b = starts[w]; b != 0; b &= b - 1)
      list[k++] = 64 * w + __builtin_ctzll(b);
  return k;
}

void OpenRows(CanonState& s, const RowPartition& r) {
  const int cc = r.cell_count;
  s.row_cells_live = cc;
  s.rows_changed = false;
  s.rows_changed_from = kNoRowsChanged;
  // The working form of this very partition (cell sizes, open cells, their
  // masks) is still in place when r is a copy of the last one closed.
  if (IsWorkingRows(s, r)) return;
  std::int32_t* len = s.row_cell_length;
  std::int32_t* open = s.open_row_cells;
  const std::int32_t* el = r.elements;
  const Word* bits = s.incidence_bits;
  int k = 0;
  Word differ = 0;
  int total = 0;
  Word* starts = s.row_cell_starts;
  std::memset(starts, 0, sizeof(Word) * (r.element_count / 64 + 1));
  for (int c = 1; c <= cc; ++c) {
    const int st = r.cell_start[c];
    const int m = r.cell_size[c];
    len[st] = m;
    MarkCellStart(starts, st);
    if (m > 1) {
      open[k++] = st;
      Word any = 0, all = ~Word{0};
      for (int i = 0; i < m; ++i) {
        const Word w = bits[el[st + i]];
        any |= w;
        all &= w;
      }
      s.row_cell_or[st] = any;
      s.row_cell_and[st] = all;
      differ |= any ^ all;
      total += m;
    }
  }
  s.open_row_count = k;
  s.open_rows_differ = differ;
  s.open_row_total = total;
  KeepWorkingRows(s, r);
}

// Rewrites the cell arrays of r from the working form.  Splits change
// nothing before the first cell that split (rows_changed_from), and r's
// arrays still hold the cells as they were when OpenRows took them, so only
// the cells from that one on are rewritten, and copied to the working form's
// note of r.
void CloseRows(CanonState& s, RowPartition& r) {
  if (!s.rows_changed) return;
  const std::int32_t* len = s.row_cell_length;
  const Word* starts = s.row_cell_starts;
  const int ec = r.element_count;
  const int words = ec / 64 + 1;
  int from = s.rows_changed_from;
  if (from > ec) from = 1;  // nothing split: rewrite every cell
  // The cells before position from keep their indices.
  int c = static_cast<int>(
      std::lower_bound(r.cell_start + 1, r.cell_start + 1 + r.cell_count, from) -
      (r.cell_start + 1));
  const int first = c + 1;
  for (int w = from >> 6; w < words; ++w) {
    Word b = starts[w];
    if (w == (from >> 6)) b &= ~((Word{1} << (from & 63)) - 1);
    for (; b != 0; b &= b - 1) {
      const int pos = 64 * w + __builtin_ctzll(b);
      ++c;
      r.cell_start[c] = pos;
      r.cell_size[c] = len[pos];
    }
  }
  r.cell_count = c;
  s.rows_changed = false;
  s.rows_changed_from = kNoRowsChanged;
  std::memcpy(s.working_row_elements + from, r.elements + from,
              sizeof(int) * (ec + 1 - from));
  std::memcpy(s.working_row_starts + first, r.cell_start + first,
              sizeof(int) * (c + 1 - first));
  s.working_row_count = ec;
  s.working_row_cells = c;
}

// The OR and the AND of the masks of rows from .. to - 1 of elements, stored
// for the cell starting at from.
inline void NoteRowCell(CanonState& s, const std::int32_t* el, int from,
                        int to) {
  const Word* bits = s.incidence_bits;
  Word any = 0, all = ~Word{0};
  for (int i = from; i < to; ++i) {
    const Word w = bits[el[i]];
    any |= w;
    all &= w;
  }
  s.row_cell_or[from] = any;
  s.row_cell_and[from] = all;
}

// Every row cell of at least two rows is split by its rows' numbers of 1s in
// the coordinates of cmask: sub-cells in increasing order of that number,
// the rows of each sub-cell in their old order (a stable counting sort in
// place).  A cell that does not split still adds its one sub-cell (m, 1) to
// the hash; singletons are never visited and add nothing.
//
// Only cells whose rows disagree somewhere in cmask are read.  The hash
// terms 3 * m of the cells that stay whole are non-negative and far below
// 2^31 (m <= kRowCapacity), and so are the terms 3 * z * start of the pieces
// of a cell of at most kUnwrappedRows rows (z, start <= m): a run of such
// steps (h + t) mod 11 is one step (h + sum of the t) mod 11, so they are
// summed and added at the end or before the next term that may wrap (the
// pieces of larger cells, added one by one).  A splitter on which the rows of
// every cell agree is one such step.
// When cmask is one coordinate the counts are 0 and 1: the split is a stable
// two-way partition by one bit test.
//
// With kListSplitters, the pieces of every cell that splits except its
// largest (the first of equally large ones) are appended, in order, to
// active_row_cells: the splitters of the next column step when this is the
// row step's only splitter.
template <bool kListSplitters = false>
void SplitRowCells(CanonState& s, RowPartition& r, Word cmask) {
  const int count = s.open_row_count;
  if (count == 0) return;
  if ((cmask & s.open_rows_differ) == 0) {
    s.refinement_hash =
        (s.refinement_hash +
         kRowSplitFactor * static_cast<std::uint64_t>(s.open_row_total)) %
        kRowSplitModulus;
    return;
  }
  std::int32_t* el = r.elements;
  std::int32_t* len = s.row_cell_length;
  const std::int32_t* open = s.open_row_cells;
  std::int32_t* kept = s.split_starts;
  const Word* bits = s.incidence_bits;
  const Word* cell_or = s.row_cell_or;
  const Word* cell_and = s.row_cell_and;
  std::int32_t* counts = s.split_counts;
  std::int32_t* scratch = s.split_elements;
  std::uint64_t h = s.refinement_hash;
  // Sum of z * start of the terms that do not wrap, not yet added to h.
  std::uint64_t pending = 0;
  auto add_pending = [&] {
    if (pending != 0) {
      h = (h + kRowSplitFactor * pending) % kRowSplitModulus;
      pending = 0;
    }
  };
  // One hash term of a piece of z rows at relative start rel of a cell of m
  // rows.
  auto add_piece = [&](int m, int z, int rel) {
    if (m <= kUnwrappedRows) {
      pending += static_cast<std::uint64_t>(z) * static_cast<std::uint64_t>(rel);
    } else {
      add_pending();
      h = HashStep(h, kRowSplitFactor, static_cast<std::uint32_t>(z),
                   static_cast<std::uint32_t>(rel), kRowSplitModulus);
    }
  };
  const bool one_coordinate = (cmask & (cmask - 1)) == 0;
  const int bit = __builtin_ctzll(cmask);
  // The counts are 0 .. most; place[x] is the histogram of count x and then
  // the next position of its piece.
  const int most = __builtin_popcountll(cmask);
  int place[65];
  int kept_count = 0;
  int live = s.row_cells_live;
  Word differ = 0;
  int total = 0;
  // The first cell this splitter splits (the cells are visited in order of
  // position, so it is the lowest).
  int first_split = kNoRowsChanged;
  for (int t = 0; t < count; ++t) {
    const int st = open[t];
    const int m = len[st];
    const Word cell_differ = cell_or[st] ^ cell_and[st];
    if ((cell_differ & cmask) == 0) {
      pending += static_cast<std::uint64_t>(m);
      kept[kept_count++] = st;
      differ |= cell_differ;
      total += m;
      continue;
    }
    if (one_coordinate && m == 2) {
      // Two rows that differ in the coordinate: two singletons, the row
      // without it first; the hash steps are 3 * 1 * 1 and 3 * 1 * 2.
      const int e = el[st];
      if ((bits[e] >> bit) & 1) {
        el[st] = el[st + 1];
        el[st + 1] = e;
      }
      pending += 1 * 1 + 1 * 2;
      if constexpr (kListSplitters)
        s.active_row_cells[s.active_row_count++] = st + 1;
      len[st] = 1;
      len[st + 1] = 1;
      MarkCellStart(s.row_cell_starts, st + 1);
      ++live;
      if (first_split == kNoRowsChanged) first_split = st;
      s.rows_changed = true;
      continue;
    }
    if (one_coordinate) {
      // Some rows have the coordinate and some do not: always two pieces.
      int zeros = 0, ones = 0;
      Word or0 = 0, and0 = ~Word{0}, or1 = 0, and1 = ~Word{0};
      for (int i = 0; i < m; ++i) {
        const int e = el[st + i];
        const Word w = bits[e];
        if ((w >> bit) & 1) {
          scratch[ones++] = e;
          or1 |= w;
          and1 &= w;
        } else {
          el[st + zeros++] = e;
          or0 |= w;
          and0 &= w;
        }
      }
      // The pieces are small (a few rows): a plain loop beats a memcpy call.
      for (int i = 0; i < ones; ++i) el[st + zeros + i] = scratch[i];
      add_piece(m, zeros, 1);
      add_piece(m, ones, zeros + 1);
      const int second = st + zeros;
      if constexpr (kListSplitters)
        s.active_row_cells[s.active_row_count++] = ones > zeros ? st : second;
      len[st] = zeros;
      len[second] = ones;
      MarkCellStart(s.row_cell_starts, second);
      if (zeros > 1) {
        kept[kept_count++] = st;
        s.row_cell_or[st] = or0;
        s.row_cell_and[st] = and0;
        differ |= or0 ^ and0;
        total += zeros;
      }
      if (ones > 1) {
        kept[kept_count++] = second;
        s.row_cell_or[second] = or1;
        s.row_cell_and[second] = and1;
        differ |= or1 ^ and1;
        total += ones;
      }
      ++live;
      if (first_split == kNoRowsChanged) first_split = st;
      s.rows_changed = true;
      continue;
    }
    // The counts and their histogram in one pass; the cell stays whole
    // when the first row's count is everybody's.
    for (int x = 0; x <= most; ++x) place[x] = 0;
    for (int i = 0; i < m; ++i) {
      const int x = __builtin_popcountll(bits[el[st + i]] & cmask);
      counts[i] = x;
      ++place[x];
    }
    if (place[counts[0]] == m) {
      pending += static_cast<std::uint64_t>(m);
      kept[kept_count++] = st;
      differ |= cell_differ;
      total += m;
      continue;
    }
    int rel = 1;
    for (int x = 0; x <= most; ++x) {
      const int z = place[x];
      if (z == 0) continue;
      add_piece(m, z, rel);
      const int piece = st + rel - 1;
      len[piece] = z;
      MarkCellStart(s.row_cell_starts, piece);
      if (z > 1) kept[kept_count++] = piece;
      place[x] = piece;
      rel += z;
      ++live;
    }
    --live;  // the old cell itself is one of the pieces counted
    std::memcpy(scratch, el + st, sizeof(int) * m);
    for (int i = 0; i < m; ++i) el[place[counts[i]]++] = scratch[i];
    if constexpr (kListSplitters) {
      int largest = st;
      for (int piece = st + len[st]; piece < st + m; piece += len[piece])
        if (len[piece] > len[largest]) largest = piece;
      for (int piece = st; piece < st + m; piece += len[piece])
        if (piece != largest) s.active_row_cells[s.active_row_count++] = piece;
    }
    for (int piece = st; piece < st + m; piece += len[piece]) {
      if (len[piece] < 2) continue;
      NoteRowCell(s, el, piece, piece + len[piece]);
      differ |= s.row_cell_or[piece] ^ s.row_cell_and[piece];
      total += len[piece];
    }
    if (first_split == kNoRowsChanged) first_split = st;
    s.rows_changed = true;
  }
  add_pending();
  s.refinement_hash = h;
  s.row_cells_live = live;
  s.rows_changed_from = std::min(s.rows_changed_from, first_split);
  std::memcpy(s.open_row_cells, kept, sizeof(int) * kept_count);
  s.open_row_count = kept_count;
  s.open_rows_differ = differ;
  s.open_row_total = total;
}

// The row step on the working form; active_row_cells receives start
// positions.
void RowStep(CanonState& s, RowPartition& r, const ColumnPartition& p) {
  s.active_row_count = 0;
  const bool first = s.first_round;
  if (!first && s.active_column_count == 1) {
    // One splitter: its split lists the new splitters itself.
    SplitRowCells<true>(s, r, ColumnCellMask(p, s.active_column_cells[0]));
    return;
  }
  const int old_live = s.row_cells_live;
  const int old_open = s.open_row_count;
  if (!first) {
    for (int t = 0; t < old_open; ++t) {
      s.old_open_cells[t] = s.open_row_cells[t];
      s.old_open_sizes[t] = s.row_cell_length[s.open_row_cells[t]];
    }
  }
  for (int a = 0; a < s.active_column_count; ++a)
    SplitRowCells(s, r, ColumnCellMask(p, s.active_column_cells[a]));
  const std::int32_t* len = s.row_cell_length;
  if (first) {
    s.first_round = false;
    s.active_row_count = ListCellStarts(s, r.element_count, s.active_row_cells);
    return;
  }
  if (s.row_cells_live == old_live) return;
  int k = 0;
  for (int t = 0; t < old_open; ++t) {
    const int st = s.old_open_cells[t];
    const int end = st + s.old_open_sizes[t];
    if (len[st] == s.old_open_sizes[t]) continue;  // not split
    int largest = st;
    for (int pos = st + len[st]; pos < end; pos += len[pos])
      if (len[pos] > len[largest]) largest = pos;
    for (int pos = st; pos < end; pos += len[pos])
      if (pos != largest) s.active_row_cells[k++] = pos;
  }
  s.active_row_count = k;
}

// Positions of the cells of a closed row partition to their indices.
void PositionsToIndices(CanonState& s, const RowPartition& r, std::int32_t* list,
                        int count) {
  std::int32_t* index_of = s.split_histogram;
  const int cc = r.cell_count;
  for (int c = 1; c <= cc; ++c) index_of[r.cell_start[c]] = c;
  for (int i = 0; i < count; ++i) list[i] = index_of[list[i]];
}

}  // namespace

void RefineRowsByColumnCell(CanonState& s, RowPartition& r,
                            const ColumnPartition& p, int c) {
  OpenRows(s, r);
  SplitRowCells(s, r, ColumnCellMask(p, c));
  CloseRows(s, r);
}

namespace {

// The number of rows of rows[0 .. m - 1] containing each column of columns,
// by a vertical (bit-sliced) counter: plane b holds bit b of every column's
// count, and adding a row ripples carries upwards.  No count exceeds m, so
// the planes of m's bits suffice; their number is returned.
inline constexpr int kCountPlanes = 20;  // counts up to kRowCapacity < 2^20
static_assert(kRowCapacity < (1 << kCountPlanes));

// With a fixed number of planes the ripple is U steps without branches: the
// carry out of a plane is known to be 0 only at run time, and a loop that
// stops there mispredicts on every row whose carry runs further than the
// last one's.
template <int U>
inline void CountColumnsFixed(const Word* bits, const std::int32_t* rows,
                              int m, Word columns, Word* planes) {
  Word p[U] = {};
  for (int i = 0; i < m; ++i) {
    Word carry = bits[rows[i]] & columns;
    for (int b = 0; b < U; ++b) {
      const Word next = p[b] & carry;
      p[b] ^= carry;
      carry = next;
    }
  }
  for (int b = 0; b < U; ++b) planes[b] = p[b];
}

inline int CountColumns(const Word* bits, const std::int32_t* rows, int m,
                        Word columns, Word* planes) {
  const int used = 32 - __builtin_clz(static_cast<unsigned>(m));
  switch (used) {
    case 1:
    case 2:
    case 3: CountColumnsFixed<3>(bits, rows, m, columns, planes); return 3;
    case 4: CountColumnsFixed<4>(bits, rows, m, columns, planes); return 4;
    case 5: CountColumnsFixed<5>(bits, rows, m, columns, planes); return 5;
    case 6: CountColumnsFixed<6>(bits, rows, m, columns, planes); return 6;
    case 7: CountColumnsFixed<7>(bits, rows, m, columns, planes); return 7;
    case 8: CountColumnsFixed<8>(bits, rows, m, columns, planes); return 8;
    case 9: CountColumnsFixed<9>(bits, rows, m, columns, planes); return 9;
    default: break;
  }
  for (int plane = 0; plane < used; ++plane) planes[plane] = 0;
  for (int i = 0; i < m; ++i) {
    Word carry = bits[rows[i]] & columns;
    for (Word* plane = planes; carry != 0; ++plane) {
      const Word next = *plane & carry;
      *plane ^= carry;
      carry = next;
    }
  }
  return used;
}

// The column partition while a column step works on it, indexed by position
// (a column partition has at most 43 elements, so a set of positions is one
// word): bit x of starts is set when a cell starts at position x, and for
// every cell of two or more coordinates (bit x of wide) mask[x] holds its
// coordinates.  Only those cells can be split by a row cell; columns is the
// union of their masks.  Splitting a cell sets the start bits of its new
// pieces inside its old range and changes no other cell, so nothing is
// copied or moved but the split cell's own elements, and the cell arrays of
// the partition are rewritten once at the end of the step.
struct ColumnWork {
  Word starts;
  Word wide;
  Word columns;
  int n;
  Word mask[kColumns + 2];
};

void OpenColumns(const ColumnPartition& p, ColumnWork& w) {
  const int cc = p.cell_count;
  w.n = p.element_count;
  Word starts = 0;
  for (int c = 1; c <= cc; ++c) starts |= Word{1} << p.cell_start[c];
  w.starts = starts;
  // A cell has two or more coordinates when the position after its start
  // starts no cell and is not past the end.
  const Word ends = (starts >> 1) | (Word{1} << w.n);
  w.wide = starts & ~ends;
  w.columns = 0;
  const Word later = starts | (Word{2} << w.n);
  for (Word b = w.wide; b != 0; b &= b - 1) {
    const int x = __builtin_ctzll(b);
    const int end = __builtin_ctzll(later & ~((Word{2} << x) - 1));
    Word mask = 0;
    for (int i = x; i < end; ++i) mask |= Word{1} << p.elements[i];
    w.mask[x] = mask;
    w.columns |= mask;
  }
}

// Notes a new piece of z coordinates at position x of a split cell.
inline void NotePiece(ColumnWork& w, int x, int z, Word piece) {
  w.starts |= Word{1} << x;
  if (z > 1) {
    w.wide |= Word{1} << x;
    w.mask[x] = piece;
  } else {
    w.columns &= ~piece;
  }
}

// The cell at position x (cm coordinates, mask cell) split by the count of
// every coordinate: bit b of a coordinate's count is its bit in planes[b].
// Pieces in increasing order of count, elements of a piece in their old
// order (the order of a stable counting sort); the hash terms z * (relative
// start) are summed in pending.
void SplitColumnCell(ColumnPartition& p, ColumnWork& w, int x, int cm,
                     Word cell, const Word* planes, int used,
                     std::uint64_t& pending) {
  std::int32_t* el = p.elements + x;
  w.wide &= ~(Word{1} << x);
  // The first pieces are taken off directly: the columns of the smallest
  // count among those left are found plane by plane from the top (those
  // with a 0, if any), and their elements are taken in the cell's order.
  // Few cells split into more than three pieces; the rest of those is
  // sorted by count.
  std::int32_t left[kColumns + 2];
  std::int32_t out[kColumns + 2];
  for (int k = 0; k < cm; ++k) left[k] = el[k];
  int left_count = cm;
  Word rest = cell;
  int i = 0;
  for (int round = 0; round < 3 && rest != 0; ++round) {
    Word piece = rest;
    for (int b = used - 1; b >= 0; --b) {
      const Word zero = piece & ~planes[b];
      if (zero != 0) piece = zero;
    }
    int z = 0, kept = 0;
    for (int k = 0; k < left_count; ++k) {
      const int e = left[k];
      const int in = static_cast<int>((piece >> e) & 1);
      out[i + z] = e;
      left[kept] = e;
      z += in;
      kept += 1 - in;
    }
    left_count = kept;
    pending += static_cast<std::uint64_t>(z) * static_cast<std::uint64_t>(i + 1);
    NotePiece(w, x + i, z, piece);
    rest &= ~piece;
    i += z;
  }
  if (rest != 0) {
    int counts[kColumns + 2];
    for (int k = 0; k < left_count; ++k) {
      const int col = left[k];
      int c = 0;
      for (int plane = 0; plane < used; ++plane)
        c |= static_cast<int>((planes[plane] >> col) & 1) << plane;
      counts[col] = c;
    }
    // Stable insertion sort by count: the order of a stable counting sort.
    for (int k = 1; k < left_count; ++k) {
      const int e = left[k];
      const int key = counts[e];
      int u = k - 1;
      while (u >= 0 && counts[left[u]] > key) {
        left[u + 1] = left[u];
        --u;
      }
      left[u + 1] = e;
    }
    int k = 0;
    while (k < left_count) {
      int z = 1;
      Word piece = Word{1} << left[k];
      while (k + z < left_count && counts[left[k + z]] == counts[left[k]]) {
        piece |= Word{1} << left[k + z];
        ++z;
      }
      for (int u = 0; u < z; ++u) out[i + u] = left[k + u];
      pending += static_cast<std::uint64_t>(z) * static_cast<std::uint64_t>(i + 1);
      NotePiece(w, x + i, z, piece);
      i += z;
      k += z;
    }
  }
  for (int k = 0; k < cm; ++k) el[k] = out[k];
}

// Every column cell of at least two coordinates is split by the number of
// words of the row cell (rows st .. st + m - 1 of r) that contain each
// coordinate.  A cell that does not split adds its one piece (size, 1) to
// the hash; pending collects the sums z * start (see ColumnStep).
//
// Most cells do not split, and most of those are told without counting: a
// cell inside every row of the row cell (inside the AND of their masks) or
// outside every row (outside the OR) has one count throughout.  The counts
// of the other cells are formed in one bit-sliced pass over the rows (see
// CountColumns); with two rows they are known without it: 2 in the AND and
// 1 in the rest of the OR.
void SplitColumnCells(CanonState& s, ColumnPartition& p, const RowPartition& r,
                      int st, int m, ColumnWork& w, std::uint64_t& pending) {
  const Word* bits = s.incidence_bits;
  if (m == 1) {
    // One row: the counts are 0 or 1, a cell splits into the coordinates
    // outside the row followed by those in it.
    const Word row = bits[r.elements[st]];
    for (Word b = w.wide; b != 0; b &= b - 1) {
      const int x = __builtin_ctzll(b);
      const Word cell = w.mask[x];
      const int cm = __builtin_popcountll(cell);
      const Word in = row & cell;
      if (in == 0 || in == cell) {
        pending += static_cast<std::uint64_t>(cm);
        continue;
      }
      const int ones = __builtin_popcountll(in);
      const int zeros = cm - ones;
      std::int32_t* el = p.elements + x;
      std::int32_t old[kColumns + 1];
      for (int i = 0; i < cm; ++i) old[i] = el[i];
      int a = 0, c = zeros;
      for (int i = 0; i < cm; ++i) {
        if ((row >> old[i]) & 1)
          el[c++] = old[i];
        else
          el[a++] = old[i];
      }
      pending += static_cast<std::uint64_t>(zeros) +
                 static_cast<std::uint64_t>(ones) * static_cast<std::uint64_t>(zeros + 1);
      w.wide &= ~(Word{1} << x);
      NotePiece(w, x, zeros, cell & ~row);
      NotePiece(w, x + zeros, ones, in);
    }
    return;
  }
  const Word any = s.row_cell_or[st];
  const Word all = s.row_cell_and[st];
  Word candidates = 0;
  Word counted = 0;
  for (Word b = w.wide; b != 0; b &= b - 1) {
    const int x = __builtin_ctzll(b);
    const Word cell = w.mask[x];
    if ((cell & ~all) == 0 || (cell & any) == 0) {
      pending += static_cast<std::uint64_t>(__builtin_popcountll(cell));
      continue;
    }
    candidates |= Word{1} << x;
    counted |= cell;
  }
  if (candidates == 0) return;
  Word planes[kCountPlanes];
  int used;
  if (m == 2) {
    planes[0] = any & ~all;
    planes[1] = all;
    used = 2;
  } else {
    used = CountColumns(bits, r.elements + st, m, counted, planes);
  }
  for (Word b = candidates; b != 0; b &= b - 1) {
    const int x = __builtin_ctzll(b);
    const Word cell = w.mask[x];
    const int cm = __builtin_popcountll(cell);
    bool uniform = true;
    for (int plane = 0; plane < used && uniform; ++plane) {
      const Word bitsof = planes[plane] & cell;
      uniform = (bitsof == 0 || bitsof == cell);
    }
    if (uniform) {
      pending += static_cast<std::uint64_t>(cm);
      continue;
    }
    SplitColumnCell(p, w, x, cm, cell, planes, used, pending);
  }
}

// Writes the cells of the working form back to the partition's arrays.
// The cells before the first one that split (at from) keep their entries.
void CloseColumns(ColumnPartition& p, const ColumnWork& w, int from) {
  const Word before = (Word{1} << from) - 1;
  int c = __builtin_popcountll(w.starts & before);
  const Word end = Word{1} << (w.n + 1);
  for (Word b = w.starts & ~before; b != 0;) {
    const int x = __builtin_ctzll(b);
    b &= b - 1;
    ++c;
    p.cell_start[c] = x;
    p.cell_size[c] = __builtin_ctzll(b | end) - x;
  }
  p.cell_count = c;
}

// The column step: every active row cell splits the column partition; the
// new column cells except the largest piece of every old cell (the last of
// equally large ones) become the splitters of the next row step, in the
// order of the cells.  active_row_cells holds start positions, their sizes
// are in row_cell_length.
// The column hash never wraps: every term 5 * z * start is at most
// 5 * 43 * 43 < 2^31, so the steps (h + 5 * z * start) mod 33 of the whole
// step are one step (h + 5 * sum of z * start) mod 33.
void ColumnStep(CanonState& s, ColumnPartition& p, const RowPartition& r) {
  s.active_column_count = 0;
  const bool first = s.first_round;
  if (p.cell_count == p.element_count && !first) return;  // discrete
  ColumnWork w;
  OpenColumns(p, w);
  const Word old_starts = w.starts;
  std::uint64_t pending = 0;
  for (int a = 0; a < s.active_row_count; ++a) {
    if (w.wide == 0) break;  // discrete
    const int st = s.active_row_cells[a];
    SplitColumnCells(s, p, r, st, s.row_cell_length[st], w, pending);
  }
  s.refinement_hash =
      (s.refinement_hash + kColumnSplitFactor * pending) % kColumnSplitModulus;
  if (w.starts != old_starts) {
    // The old cell holding the lowest new start is the first that split.
    const Word fresh = w.starts & ~old_starts;
    const Word below = (Word{1} << __builtin_ctzll(fresh)) - 1;
    CloseColumns(p, w, 63 - __builtin_clzll(old_starts & below));
  }
  if (first) {
    s.first_round = false;
    const int cc = p.cell_count;
    for (int c = 1; c <= cc; ++c) s.active_column_cells[c - 1] = c;
    s.active_column_count = cc;
    return;
  }
  // The old cells that split are those holding a new start; the cell
  // starting at position x is cell 1 + (the number of starts before x).
  const Word end_bit = Word{1} << (w.n + 1);
  Word fresh = w.starts & ~old_starts;
  int count = 0;
  while (fresh != 0) {
    const int q = __builtin_ctzll(fresh);
    const int from = 63 - __builtin_clzll(old_starts & ((Word{1} << q) - 1));
    const int to =
        __builtin_ctzll((old_starts | end_bit) & ~((Word{2} << q) - 1));
    const Word range = ((Word{1} << to) - 1) & ~((Word{1} << from) - 1);
    const Word pieces = w.starts & range;
    fresh &= ~range;
    int largest = from;
    int largest_size = 0;
    for (Word b = pieces; b != 0; b &= b - 1) {
      const int x = __builtin_ctzll(b);
      const Word next = (b & (b - 1)) | (Word{1} << to);
      const int size = __builtin_ctzll(next) - x;
      if (size >= largest_size) {
        largest = x;
        largest_size = size;
      }
    }
    int index = __builtin_popcountll(w.starts & ((Word{1} << from) - 1));
    for (Word b = pieces; b != 0; b &= b - 1) {
      const int x = __builtin_ctzll(b);
      ++index;
      if (x != largest) s.active_column_cells[count++] = index;
    }
  }
  s.active_column_count = count;
}

}  // namespace

// Applies every active column cell to the row partition.  Afterwards the new
// row cells become the splitters of the next column step, except the largest
// piece of every old cell (the first of equally large ones): splitting by the
// rest gives the same refinement, as the largest piece is determined by the
// others and the old cell.
void RefineRowsByColumns(CanonState& s, RowPartition& r,
                         const ColumnPartition& p) {
  OpenRows(s, r);
  RowStep(s, r, p);
  s.rows_changed = true;
  CloseRows(s, r);
  PositionsToIndices(s, r, s.active_row_cells, s.active_row_count);
}

// The column step: every active row cell (by index) splits the column
// partition; the new column cells except the largest piece of every old
// cell (the last of equally large ones) become the next splitters.
void RefineColumnsByRows(CanonState& s, ColumnPartition& p,
                         const RowPartition& r) {
  OpenRows(s, r);
  for (int a = 0; a < s.active_row_count; ++a)
    s.active_row_cells[a] = r.cell_start[s.active_row_cells[a]];
  ColumnStep(s, p, r);
}

void Refine(CanonState& s, RefineMode mode, RowPartition& r, ColumnPartition& p) {
  OpenRows(s, r);
  s.refinement_hash = 0;
  const bool from_scratch = mode == RefineMode::kFromScratch;
  if (from_scratch) {
    const int cc = p.cell_count;
    for (int c = 1; c <= cc; ++c) s.active_column_cells[c - 1] = c;
    s.active_column_count = cc;
  }
  s.first_round = from_scratch;
  RowStep(s, r, p);
  s.first_round = from_scratch;
  ColumnStep(s, p, r);
  while (s.active_column_count > 0) {
    const int row_cells = s.row_cells_live;
    const int column_cells = p.cell_count;
    RowStep(s, r, p);
    if (s.row_cells_live == row_cells) s.active_row_count = 0;
    if (s.active_row_count == 0) {
      s.active_column_count = 0;
      break;
    }
    ColumnStep(s, p, r);
    if (p.cell_count == column_cells) {
      s.active_column_count = 0;
      break;
    }
  }
  CloseRows(s, r);
  // From scratch every cell is a splitter, so the result is equitable
  // whatever the input.  After an individualisation it is when the input
  // was equitable but for the new singleton, as in the search (which checks
  // it there, canon/canonical_search.cpp and search_steps.cpp).
  SDCODES_CHECK(!from_scratch || PartitionIsEquitable(s, r, p),
                "the partition is equitable after a refinement");
}

}  // namespace sdcodes
