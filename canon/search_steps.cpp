// The steps of the individualise-and-refine search tree: target cells,
// individualisation, the node values compared along paths, leaf comparison,
// the coordinate orbits of the automorphisms found and the first path.
#include <cstdio>
#include <cstring>

#include "canon/canon.h"
#include "canon/canon_steps.h"
#include "canon/canon_checks.h"
#include "state/checks.h"
#include "state/diagnostics.h"

namespace sdcodes {

namespace {

// Modulus of the level invariant of a search-tree node.
// These numbers decide which code of every equivalence class is printed and
// in which form: changing any of them changes every output file (the codes
// found stay the same classes, but other representatives are written).
constexpr std::int64_t kLevelInvariantModulus = 11111;

// Rewrites a row mask (bit j for coordinate j) in leaf order: bit 63 - p for
// the coordinate at leaf position p.
inline Word Relabel(Word w, const Word* position_bit) {
  Word out = 0;
  while (w) {
    out |= position_bit[__builtin_ctzll(w)];
    w &= w - 1;
  }
  return out;
}

inline void PositionBits(const ColumnPartition& columns, Word* position_bit) {
  const int n = columns.element_count;
  for (int j = 0; j <= kColumns; ++j) position_bit[j] = 0;
  for (int p = 1; p <= n; ++p)
    position_bit[columns.elements[p]] = Word{1} << (63 - p);
}

// From this many rows on, a leaf's rows are relabelled through byte tables
// rather than bit by bit: filling the tables costs about as much as
// relabelling a hundred rows of weight 8 bit by bit.  A comparison first
// relabels kRelabelHeadRows rows bit by bit: leaves that differ mostly
// differ there, and then the tables would be filled for nothing.
constexpr int kRelabelTableRows = 128;
constexpr int kRelabelHeadRows = 32;

// table[j][v]: the leaf-order bits of the coordinates 8j + 1 .. 8j + 8 in v
// (bit i of v for coordinate 8j + 1 + i), for the bytes a mask of
// coordinates 1..n spans, each entry the union of the entries of its two
// nibbles.  Returns the number of bytes.
inline int FillRelabelTables(const ColumnPartition& columns,
                             Word (*table)[256]) {
  Word position_bit[8 * 6 + 2] = {};
  const int n = columns.element_count;
  for (int p = 1; p <= n; ++p)
    position_bit[columns.elements[p]] = Word{1} << (63 - p);
  const int used = n <= 0 ? 1 : (n + 7) / 8;
  for (int j = 0; j < used; ++j) {
    const Word* bit = position_bit + 8 * j + 1;
    Word low[16], high[16];
    low[0] = high[0] = 0;
    for (unsigned v = 1; v < 16; ++v) {
      const int b = __builtin_ctz(v);
      low[v] = low[v & (v - 1)] | bit[b];
      high[v] = high[v & (v - 1)] | bit[4 + b];
    }
    Word* t = table[j];
    for (int h = 0; h < 16; ++h)
      for (int l = 0; l < 16; ++l) t[16 * h + l] = high[h] | low[l];
  }
  return used;
}

template <int kUsed>
inline Word RelabelByTables(Word w, const Word (*table)[256]) {
  w >>= 1;  // coordinate y is bit y - 1
  Word out = table[0][w & 0xFF];
  if constexpr (kUsed > 1) out |= table[1][(w >> 8) & 0xFF];
  if constexpr (kUsed > 2) out |= table[2][(w >> 16) & 0xFF];
  if constexpr (kUsed > 3) out |= table[3][(w >> 24) & 0xFF];
  if constexpr (kUsed > 4) out |= table[4][(w >> 32) & 0xFF];
  if constexpr (kUsed > 5) out |= table[5][(w >> 40) & 0xFF];
  return out;
}

// Rows first..count of a leaf in leaf order, compared with reference (or,
// with reference null, written to words): the order of the first differing
// row (kSame: all equal).
template <int kUsed>
LeafOrder RelabelRowsByTables(const CanonState& s, const RowPartition& rows,
                        int first, const Word* reference, Word* words) {
  const Word(*table)[256] = s.relabel_table;
  const Word* bits = s.incidence_bits;
  const std::int32_t* el = rows.elements;
  const int count = rows.element_count;
  if (reference == nullptr) {
    for (int i = first; i <= count; ++i)
      words[i] = RelabelByTables<kUsed>(bits[el[i]], table);
    return LeafOrder::kSame;
  }
  for (int i = first; i <= count; ++i) {
    const Word w = RelabelByTables<kUsed>(bits[el[i]], table);
    if (w != reference[i]) return w > reference[i] ? LeafOrder::kGreater : LeafOrder::kSmaller;
  }
  return LeafOrder::kSame;
}

inline LeafOrder RelabelRows(CanonState& s, const RowPartition& rows,
                       const ColumnPartition& columns, int first,
                       const Word* reference, Word* words) {
  switch (FillRelabelTables(columns, s.relabel_table)) {
    case 1: return RelabelRowsByTables<1>(s, rows, first, reference, words);
    case 2: return RelabelRowsByTables<2>(s, rows, first, reference, words);
    case 3: return RelabelRowsByTables<3>(s, rows, first, reference, words);
    case 4: return RelabelRowsByTables<4>(s, rows, first, reference, words);
    case 5: return RelabelRowsByTables<5>(s, rows, first, reference, words);
    default: return RelabelRowsByTables<6>(s, rows, first, reference, words);
  }
}

// Splits the target cell t of source into the singleton (a) and the rest;
// a must lie in the target cell (a = 0: its first element).
int Individualize(CanonState& s, const ColumnPartition& source,
                  ColumnPartition& destination, int a) {
  const int t = source.target_cell;
  const int ec = source.element_count;
  const int cc = source.cell_count;
  std::memcpy(destination.elements + 1, source.elements + 1, sizeof(int) * ec);
  destination.element_count = ec;
  if (t < 1 || t > cc) {  // no target cell (reported by SelectTargetCell)
    CopyColumnPartition(source, destination);
    s.active_column_count = 0;
    return 0;
  }
  for (int c = 1; c < t; ++c) {
    destination.cell_start[c] = source.cell_start[c];
    destination.cell_size[c] = source.cell_size[c];
  }
  for (int c = cc; c > t; --c) {
    destination.cell_start[c + 1] = source.cell_start[c];
    destination.cell_size[c + 1] = source.cell_size[c];
  }
  const int st = source.cell_start[t];
  const int sz = source.cell_size[t];
  destination.cell_start[t] = st;
  destination.cell_size[t] = 1;
  destination.cell_start[t + 1] = st + 1;
  destination.cell_size[t + 1] = sz - 1;
  destination.cell_count = cc + 1;
  if (a != 0) {
    for (int i = st; i < st + sz; ++i) {
      if (destination.elements[i] == a) {
        destination.elements[i] = destination.elements[st];
        destination.elements[st] = a;
        break;
      }
    }
  }
  s.active_column_cells[0] = t;
  s.active_column_count = 1;
  return destination.elements[st];
}

}  // namespace

void SelectTargetCell(CanonState& s, ColumnPartition& p) {
  const int cc = p.cell_count;
  int target = 0;
  int best = 0;
  for (int c = 1; c <= cc; ++c) {
    if (p.cell_size[c] > best) {
      best = p.cell_size[c];
      target = c;
    }
  }
  p.target_cell = target;
  if (target == 0)
    ReportDiagnostic(s.log_file, "ERROR1\n", 1,
                     s.log_texts != nullptr ? s.log_texts->no_target_cell : "ERROR1\n");
}

void ListTargetCell(CanonState& s, ColumnPartition& p, int d) {
  SelectTargetCell(s, p);
  const int t = p.target_cell;
  const int st = p.cell_start[t];
  const int sz = t > 0 ? p.cell_size[t] : 0;
  for (int i = 0; i < sz; ++i) s.target_lists[d][i] = p.elements[st + i];
  s.target_counts[d] = sz;
}

int IndividualizeFirst(CanonState& s, const ColumnPartition& source,
                       ColumnPartition& destination) {
  return Individualize(s, source, destination, 0);
}

void IndividualizeElement(CanonState& s, const ColumnPartition& source,
                          ColumnPartition& destination, int a) {
  Individualize(s, source, destination, a);
}

namespace {

// Sum over the row cells c of c times row_sum(mask) of their rows' masks.
// The row sums are first added up position by position into prefix sums
// (prefix[i]: the rows at positions 1 .. i - 1), and a cell's sum is the
// difference of the prefixes at its two ends.  Both loops have fixed
// lengths: a loop over the rows of every cell would end at a different
// count per cell, and at the many small cells deep in a search path the
// processor mispredicts nearly every one of those ends.  A row sum is at
// most 43 * 43 (a cell of at most 43 for each of at most 43 coordinates),
// so the prefixes of at most kRowCapacity rows fit in 32 bits.
static_assert(std::int64_t{kRowCapacity} * kColumns * kColumns < (std::int64_t{1} << 31));
template <class RowSum>
std::int64_t CellWeightedSum(CanonState& s, const RowPartition& r, RowSum row_sum) {
  const Word* bits = s.incidence_bits;
  std::int32_t* prefix = s.split_histogram;  // scratch between refinements
  const int ec = r.element_count;
  std::int32_t sum = 0;
  prefix[1] = 0;
  for (int i = 1; i <= ec; ++i) {
    sum += static_cast<std::int32_t>(row_sum(bits[r.elements[i]]));
    prefix[i + 1] = sum;
  }
  const int cc = r.cell_count;
  std::int64_t total = 0;
  for (int c = 1; c <= cc; ++c) {
    const int start = r.cell_start[c];
    const std::int64_t cell_sum = prefix[start + r.cell_size[c]] - prefix[start];
    total += cell_sum * c;
  }
  return total;
}

// The path-cell sum of a row read from the first kUsed tables of
// s.invariant_table (the row mask shifted down by one, masked by the
// shifted path).
template <int kUsed>
std::int64_t CellWeightedSumByTables(CanonState& s, const RowPartition& r,
                                     Word shifted_path) {
  const std::int32_t (*table)[256] = s.invariant_table;
  return CellWeightedSum(s, r, [table, shifted_path](Word mask) {
    const Word w = (mask >> 1) & shifted_path;
    std::int32_t x = table[0][w & 0xFF];
    if constexpr (kUsed > 1) x += table[1][(w >> 8) & 0xFF];
    if constexpr (kUsed > 2) x += table[2][(w >> 16) & 0xFF];
    if constexpr (kUsed > 3) x += table[3][(w >> 24) & 0xFF];
    if constexpr (kUsed > 4) x += table[4][(w >> 32) & 0xFF];
    if constexpr (kUsed > 5) x += table[5][(w >> 40) & 0xFF];
    return x;
  });
}

// The same sum with a loop over the path coordinates of every row: cheaper
// than filling the tables when the path is long and the rows are few.
std::int64_t CellWeightedSumByBits(CanonState& s, const RowPartition& r,
                                   Word path_mask) {
  const std::int32_t* weight = s.column_cell;
  return CellWeightedSum(s, r, [weight, path_mask](Word mask) {
    std::int64_t x = 0;
    for (Word w = mask & path_mask; w; w &= w - 1) x += weight[__builtin_ctzll(w)];
    return x;
  });
}

}  // namespace

// Sum, over the incidences of every row with the coordinates individualised
// so far, of the product of the coordinate's cell and the row's cell at the
// node of level d, modulo kLevelInvariantModulus.  All terms are
// non-negative, so the sum may be formed in any order and reduced once.
//
// A row contributes its cell times the sum of the cells of the path
// coordinates it contains.  That sum is additive over the bits of the row's
// mask, so it is read from one table per byte of the mask: table j holds,
// for every subset v of the path coordinates 8j + 1 .. 8j + 8, the sum of
// their cells.  Only those subsets are ever looked up (the row is masked by
// the path first), so only they are filled, in increasing order, each from
// the subset without its lowest element; a short path fills a few dozen
// entries.  One lookup per byte the path spans (four for lengths up to 32)
// replaces a loop over the row's path coordinates, whose varying length the
// processor could not predict.  When the tables would have more entries
// than there are rows (long paths through few rows), the loop is kept.
int LevelInvariant(CanonState& s, int d, const SearchPath& path) {
  const ColumnPartition& p = ColumnLevel(s, d);
  const RowPartition& r = RowLevel(s, d);
  Word path_mask = 0;
  for (int i = 1; i <= d; ++i) {
    const int y = path[i];
    if (y < 1 || y > kColumns) continue;
    path_mask |= Word{1} << y;
  }
  // The cell of every coordinate, with its report of a coordinate in no
  // cell.
  ColumnCellIndex(s, p);
  // Coordinate y is bit y - 1 of the shifted masks: coordinates 1..32 fit
  // in four bytes.
  const Word shifted = path_mask >> 1;
  std::int32_t (*table)[256] = s.invariant_table;
  const int used = shifted == 0 ? 1 : (71 - __builtin_clzll(shifted)) / 8;
  int entries = 0;
  for (int j = 0; j < used; ++j)
    entries += 1 << __builtin_popcountll((shifted >> (8 * j)) & 0xFF);
  if (entries > r.element_count)
    return static_cast<int>(CellWeightedSumByBits(s, r, path_mask) %
                            kLevelInvariantModulus);
  for (int j = 0; j < used; ++j) {
    const unsigned chunk = static_cast<unsigned>(shifted >> (8 * j)) & 0xFFu;
    std::int32_t* t = table[j];
    t[0] = 0;
    for (unsigned v = (0u - chunk) & chunk; v != 0; v = (v - chunk) & chunk)
      t[v] = t[v & (v - 1)] + s.column_cell[8 * j + 1 + __builtin_ctz(v)];
  }
  std::int64_t total = 0;
  switch (used) {
    case 1: total = CellWeightedSumByTables<1>(s, r, shifted); break;
    case 2: total = CellWeightedSumByTables<2>(s, r, shifted); break;
    case 3: total = CellWeightedSumByTables<3>(s, r, shifted); break;
    case 4: total = CellWeightedSumByTables<4>(s, r, shifted); break;
    case 5: total = CellWeightedSumByTables<5>(s, r, shifted); break;
    default: total = CellWeightedSumByTables<6>(s, r, shifted); break;
  }
  return static_cast<int>(total % kLevelInvariantModulus);
}

// LevelInvariant at a node of the search, read from the cells instead of
// the rows.  At the node of level d the coordinates path[1..d-1] are
// singleton cells, path[d] lies in the target cell T (of index t), and the
// partitions are equitable, as the refinement leaves them: all rows of a
// row cell R_c contain the same singletons and the same number k_c of
// coordinates of T, and every coordinate of T lies in the same number m_c
// of rows of R_c.  The rows' sum is then, with w_c = c |R_c|,
//   sum over y in path[1..d-1] of cell(y) S(y) + t S(path[d]),
// S(y) = sum over the rows containing y of their cells, and
//   sum over y of cell(y) S(y) = sum over c of w_c times the sum of the
//                                cells of the path singletons in R_c's
//                                first row,
//   S(x) = sum over c of c m_c = (sum over c of w_c k_c) / |T|
// (counting the incidences of R_c with T both ways, |T| m_c = |R_c| k_c):
// one row per row cell instead of every row, and the same value for every
// candidate of T.  Where a node does not have this form (a path coordinate
// that is not a singleton, a candidate outside the target cell, a count not
// divisible by |T|), the rows are summed by LevelInvariant.
int NodeInvariant(CanonState& s, int d, const SearchPath& path) {
  const ColumnPartition& p = ColumnLevel(s, d);
  const RowPartition& r = RowLevel(s, d);
  const int t = p.target_cell;
  if (t < 1 || t > p.cell_count || d < 1) return LevelInvariant(s, d, path);
  Word base = 0;
  bool in_range = true;
  for (int i = 1; i < d; ++i) {
    const int y = path[i];
    in_range &= y >= 1 && y <= kColumns;
    base |= Word{1} << (y & 63);
  }
  const int x = path[d];
  // The cell of every singleton's coordinate (cell_of of the first
  // coordinate of every cell, read only for singletons).
  const int cc = p.cell_count;
  std::int32_t cell_of[64];
  Word singles = 0;
  for (int c = 1; c <= cc; ++c) {
    const int e = p.elements[p.cell_start[c]] & 63;
    cell_of[e] = c;
    singles |= static_cast<Word>(p.cell_size[c] == 1) << e;
  }
  const int tst = p.cell_start[t];
  const int tsz = p.cell_size[t];
  if (tst < 1 || tsz < 1 || tst + tsz - 1 > p.element_count || p.element_count > kColumns)
    return LevelInvariant(s, d, path);
  Word target = 0;
  for (int i = tst; i < tst + tsz; ++i) target |= Word{1} << (p.elements[i] & 63);
  if (!in_range || x < 1 || x > kColumns || ((target >> x) & 1) == 0 ||
      (base & ~singles) != 0 || (base & target) != 0)
    return LevelInvariant(s, d, path);
  const Word* bits = s.incidence_bits;
  const int rc = r.cell_count;
  std::int64_t singleton_sum = 0;
  std::int64_t target_sum = 0;
  for (int c = 1; c <= rc; ++c) {
    const Word w = bits[r.elements[r.cell_start[c]]];
    const std::int64_t weight = std::int64_t{c} * r.cell_size[c];
    std::int64_t cells = 0;
    for (Word b = w & base; b; b &= b - 1) cells += cell_of[__builtin_ctzll(b)];
    singleton_sum += weight * cells;
    target_sum += weight * __builtin_popcountll(w & target);
  }
  if (target_sum % tsz != 0) return LevelInvariant(s, d, path);
  const std::int64_t total = singleton_sum + t * (target_sum / tsz);
  return static_cast<int>(total % kLevelInvariantModulus);
}

bool NodeTest(CanonState& s, int k, const SearchPath& path) {
  PathRecord& cur = s.current_record;
  const PathRecord& best = s.best_record;
  const PathRecord& first = s.first_record;
  const int inv = NodeInvariant(s, k, path);
  cur.invariant[k] = inv;
  cur.depth = k;
  if (k == 1) {
    s.equal_best[1] = (inv == best.invariant[1]);
    s.compare_best[1] = inv > best.invariant[1] ? 1 : (inv < best.invariant[1] ? -1 : 0);
    s.equal_first[1] = (inv == first.invariant[1]);
  } else {
    s.equal_best[k] = (s.equal_best[k - 1] && k <= best.depth &&
                       inv == best.invariant[k]);
    s.equal_first[k] = (s.equal_first[k - 1] && k <= first.depth &&
                        inv == first.invariant[k]);
    if (s.compare_best[k - 1] != 0) {
      s.compare_best[k] = s.compare_best[k - 1];
    } else if (k > best.depth) {
      s.compare_best[k] = 1;
    } else {
      s.compare_best[k] = inv > best.invariant[k] ? 1 : (inv < best.invariant[k] ? -1 : 0);
    }
  }
  s.equal_best_now = s.equal_best[k];
  s.equal_first_now = s.equal_first[k];
  s.compare_best_now = s.compare_best[k];
  return s.compare_best_now == 1 || s.equal_first_now || s.equal_best_now;
}

bool RefinementTest(CanonState& s) {
  const PathRecord& cur = s.current_record;
  const PathRecord& best = s.best_record;
  const PathRecord& first = s.first_record;
  const int k = cur.depth;
  if (s.equal_best[k]) {
    s.equal_best[k] = (k <= best.depth && cur.hash[k] == best.hash[k]);
    s.equal_best_now = s.equal_best[k];
  }
  if (s.equal_first[k]) {
    s.equal_first[k] = (k <= first.depth && cur.hash[k] == first.hash[k]);
    s.equal_first_now = s.equal_first[k];
  }
  if (s.compare_best[k] == 0) {
    if (k > best.depth) {
      s.compare_best[k] = 1;
      s.compare_best_now = 1;
      return true;
    }
    s.compare_best[k] = cur.hash[k] > best.hash[k] ? 1 : (cur.hash[k] < best.hash[k] ? -1 : 0);
    s.compare_best_now = s.compare_best[k];
  }
  return s.compare_best_now == 1 || s.equal_first_now || s.equal_best_now;
}

void ResetBestFlags(CanonState& s) {
  const PathRecord& cur = s.current_record;
  const PathRecord& first = s.first_record;
  const int d = cur.depth;
  for (int i = 1; i <= d; ++i) {
    s.equal_best[i] = true;
    s.compare_best[i] = 0;
  }
  const int lo = d < first.depth ? d : first.depth;
  const int hi = d < first.depth ? first.depth : d;
  bool same = true;
  for (int i = 1; i <= lo; ++i) {
    if (same && (cur.invariant[i] != first.invariant[i] || cur.hash[i] != first.hash[i]))
      same = false;
    s.equal_first[i] = same;
  }
  for (int i = lo + 1; i <= hi && i < kLevels; ++i) s.equal_first[i] = false;
}

void LeafWords(CanonState& s, const RowPartition& rows,
               const ColumnPartition& columns, std::uint64_t* words) {
  if (rows.element_count >= kRelabelTableRows) {
    RelabelRows(s, rows, columns, 1, nullptr, words);
    return;
  }
  Word position_bit[kColumns + 1];
  PositionBits(columns, position_bit);
  const int count = rows.element_count;
  const Word* bits = s.incidence_bits;
  for (int i = 1; i <= count; ++i)
    words[i] = Relabel(bits[rows.elements[i]], position_bit);
}

LeafOrder CompareLeafWithWords(CanonState& s, const RowPartition& current_rows,
                         const ColumnPartition& current_columns,
                         const std::uint64_t* reference_words,
                         const ColumnPartition& reference_columns) {
  const int count = current_rows.element_count;
  const int head = count >= kRelabelTableRows ? kRelabelHeadRows : count;
  Word position_bit[kColumns + 1];
  PositionBits(current_columns, position_bit);
  const Word* bits = s.incidence_bits;
  for (int i = 1; i <= head; ++i) {
    const Word w = Relabel(bits[current_rows.elements[i]], position_bit);
    if (w != reference_words[i])
      return w > reference_words[i] ? LeafOrder::kGreater : LeafOrder::kSmaller;
  }
  if (head < count) {
    const LeafOrder r = RelabelRows(s, current_rows, current_columns, head + 1,
                                    reference_words, nullptr);
    if (r != LeafOrder::kSame) return r;
  }
  const int n = current_columns.element_count;
  for (int j = 1; j <= n; ++j)
    s.leaf_map[current_columns.elements[j]] =
        reference_columns.elements[j];
  return LeafOrder::kSame;
}

LeafOrder CompareLeaves(CanonState& s, const RowPartition& current_rows,
                  const ColumnPartition& current_columns,
                  const RowPartition& reference_rows,
                  const ColumnPartition& reference_columns) {
  Word cur_bit[kColumns + 1];
  Word ref_bit[kColumns + 1];
  PositionBits(current_columns, cur_bit);
  PositionBits(reference_columns, ref_bit);
  const int count = current_rows.element_count;
  const Word* bits = s.incidence_bits;
  for (int i = 1; i <= count; ++i) {
    const Word a = Relabel(bits[current_rows.elements[i]], cur_bit);
    const Word b = Relabel(bits[reference_rows.elements[i]], ref_bit);
    if (a != b) return a > b ? LeafOrder::kGreater : LeafOrder::kSmaller;
  }
  const int n = current_columns.element_count;
  for (int j = 1; j <= n; ++j)
    s.leaf_map[current_columns.elements[j]] =
        reference_columns.elements[j];
  return LeafOrder::kSame;
}

void OrbitCellIndex(CanonState& s) {
  const ColumnPartition& v = s.orbit_partition;
  const int cc = v.cell_count;
  for (int c = 1; c <= cc; ++c) {
    const int st = v.cell_start[c];
    const int m = v.cell_size[c];
    for (int i = 0; i < m; ++i) s.orbit_of[v.elements[st + i]] = c;
  }
}

namespace {

// Joins the orbits of x and y: the smaller one takes the label of the
// larger (orbit[l] is the mask of the orbit labelled l).
inline void JoinOrbits(std::int32_t* label, Word* orbit, int x, int y) {
  int a = label[x];
  int b = label[y];
  if (a == b) return;
  if (__builtin_popcountll(orbit[a]) < __builtin_popcountll(orbit[b])) {
    const int t = a;
    a = b;
    b = t;
  }
  const Word joined = orbit[b];
  orbit[a] |= joined;
  for (Word z = joined; z; z &= z - 1) label[__builtin_ctzll(z)] = a;
}

}  // namespace

// The orbits of the group generated by the old orbits and leaf_map: the
// old orbits as masks under a label that all their elements carry, joined
// along x - leaf_map(x) for the coordinates leaf_map moves (joining two
// orbits relabels the smaller).  When orbits were joined, the new cells are
// the orbits in the order of their smallest elements, each in increasing
// order.  The smallest element of every orbit is marked in orbit_rep.
bool MergeOrbits(CanonState& s) {
  OrbitCellIndex(s);
  ColumnPartition& ov = s.orbit_partition;
  const int n = ov.element_count;
  std::int32_t label[kColumns + 2];
  Word orbit[kColumns + 2];
  const int cc = ov.cell_count;
  for (int c = 1; c <= cc; ++c) orbit[c] = 0;
  for (int x = 1; x <= n; ++x) {
    const int c = s.orbit_of[x];
    label[x] = c;
    orbit[c] |= Word{1} << x;
  }
  bool joined = false;
  for (int x = 1; x <= n; ++x) {
    const int y = s.leaf_map[x];
    if (y < 1 || y > n || label[x] == label[y]) continue;
    JoinOrbits(label, orbit, x, y);
    joined = true;
  }
  if (!joined) {
    for (int x = 1; x <= n; ++x)
      s.orbit_rep[x] = __builtin_ctzll(orbit[label[x]]) == x ? 1 : 0;
    return false;
  }
  int cells = 0;
  int free_pos = 1;
  for (int x = 1; x <= n; ++x) {
    const Word members = orbit[label[x]];
    if (__builtin_ctzll(members) != x) {
      s.orbit_rep[x] = 0;
      continue;
    }
    s.orbit_rep[x] = 1;
    ++cells;
    ov.cell_start[cells] = free_pos;
    ov.cell_size[cells] = __builtin_popcountll(members);
    for (Word z = members; z; z &= z - 1) {
      const int e = __builtin_ctzll(z);
      ov.elements[free_pos++] = e;
      s.orbit_of[e] = cells;
    }
  }
  ov.cell_count = cells;
  return true;
}

Word GeneratorSupport(const std::int32_t* generator, int n) {
  Word moved = 0;
  for (int x = 1; x <= n; ++x)
    moved |= static_cast<Word>(generator[x] != x) << x;
  return moved;
}

void GeneratorSupports(const CanonState& s, Word* support) {
  const int n = s.orbit_partition.element_count;
  for (int g = 1; g <= s.aut_generator_count; ++g)
    support[g] = GeneratorSupport(s.aut_generators[g], n);
}

// Orbit representatives of the subgroup generated by the stored generators
// that fix path[1..path.depth] pointwise: a generator fixes the prefix when
// its support misses every prefix coordinate.  The orbits of the subgroup are
// the connected components of the graph with the edges x - g(x) (g a fixing
// generator, x moved by g), the same sets a breadth-first walk along the
// generator images reaches from any of their elements.  They are joined
// along the moved points only (the generators a search finds deep in the
// tree move few coordinates), each orbit kept as a mask under a label that
// all its elements carry: an edge costs two label reads, and joining two
// orbits relabels the smaller one.  The smallest element of every orbit is
// marked.
namespace {

// StabilizerOrbitReps over generators 1..count with their support masks.
void StabilizerOrbitRepsOf(CanonState& s, const SearchPath& path,
                           const Word* support, int count) {
  // The orbit partition always holds every coordinate 1..n.
  const int n = s.orbit_partition.element_count;
  const int m = path.depth;
  Word fixed = 0;
  for (int i = 1; i <= m; ++i) fixed |= Word{1} << path[i];
  std::int32_t label[kColumns + 2];
  Word orbit[kColumns + 2];
  for (int i = 1; i <= n; ++i) {
    label[i] = i;
    orbit[i] = Word{1} << i;
  }
  for (int g = 1; g <= count; ++g) {
    if (support[g] & fixed) continue;
    const std::int32_t* gen = s.aut_generators[g];
    for (Word moved = support[g]; moved; moved &= moved - 1) {
      const int x = __builtin_ctzll(moved);
      const int y = gen[x];
      if (y < 1 || y > n) continue;
      JoinOrbits(label, orbit, x, y);
    }
  }
  for (int i = 1; i <= n; ++i)
    s.stabilizer_rep[i] = (__builtin_ctzll(orbit[label[i]]) == i) ? 1 : 0;
}

}  // namespace

void StabilizerOrbitReps(CanonState& s, const SearchPath& path) {
  Word support[kMaxGenerators + 1];
  GeneratorSupports(s, support);
  StabilizerOrbitRepsOf(s, path, support, s.aut_generator_count);
}

namespace {

// The orbits of the stabiliser of the prefix on the candidates only, when
// every generator fixing the prefix maps the candidates onto themselves;
// false (and nothing written) when one maps a candidate outside them.
//
// In the search the candidates are the target cell of the node the prefix
// leads to, and the stored generators are automorphisms.  The refinement
// does not depend on the names of the coordinates, so an automorphism that
// fixes the prefix pointwise maps the node's partition onto itself, cell by
// cell: each orbit of a candidate lies inside the target cell, and the
// joins along the images of the candidates alone build it.  Deep in the
// tree the target cell holds a few of the n coordinates, so the walk reads
// a few images of each generator instead of all the points it moves.  A
// candidate mapped outside the list (a list that is not a union of orbits,
// which only a direct caller can hand in) makes the restricted walk unsound
// for that list; the caller then joins over all coordinates.  A permutation
// mapping the finite list into itself maps it onto itself, so checking the
// images of the candidates suffices.
bool KeepCandidateOrbitReps(CanonState& s, const SearchPath& path, int level,
                            const Word* support, int generators) {
  std::int32_t* list = s.target_lists[level];
  const int count = s.target_counts[level];
  const int n = s.orbit_partition.element_count;
  Word cell = 0;
  for (int i = 0; i < count; ++i) {
    const int x = list[i];
    if (x < 1 || x > n || x > kColumns) return false;
    cell |= Word{1} << x;
  }
  Word fixed = 0;
  for (int i = 1; i <= path.depth; ++i) fixed |= Word{1} << path[i];
  std::int32_t label[kColumns + 2];
  Word orbit[kColumns + 2];
  for (int i = 0; i < count; ++i) {
    label[list[i]] = list[i];
    orbit[list[i]] = Word{1} << list[i];
  }
  for (int g = 1; g <= generators; ++g) {
    if (support[g] & fixed) continue;
    const std::int32_t* gen = s.aut_generators[g];
    for (Word moved = support[g] & cell; moved; moved &= moved - 1) {
      const int x = __builtin_ctzll(moved);
      const int y = gen[x];
      if (y < 1 || y > kColumns || ((cell >> y) & 1) == 0) return false;
      JoinOrbits(label, orbit, x, y);
    }
  }
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const int x = list[i];
    if (__builtin_ctzll(orbit[label[x]]) == x) list[kept++] = x;
  }
  s.target_counts[level] = kept;
  return true;
}

}  // namespace

void KeepOrbitRepsOf(CanonState& s, const SearchPath& path, int level,
                     const Word* support, int generator_count) {
  if (KeepCandidateOrbitReps(s, path, level, support, generator_count)) return;
  StabilizerOrbitRepsOf(s, path, support, generator_count);
  std::int32_t* list = s.target_lists[level];
  const int count = s.target_counts[level];
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (s.stabilizer_rep[list[i]] == 1) list[kept++] = list[i];
  s.target_counts[level] = kept;
}

void KeepOrbitReps(CanonState& s, const SearchPath& path, int level) {
  Word support[kMaxGenerators + 1];
  GeneratorSupports(s, support);
  KeepOrbitRepsOf(s, path, level, support, s.aut_generator_count);
}

int FirstDifference(CanonState& s, const SearchPath& a, int m,
                    const SearchPath& b) {
  for (int i = 1; i <= m; ++i)
    if (a[i] != b[i]) return i;
  char console[64];
  char log[64];
  std::snprintf(console, sizeof console, "ERROT GCD%d\n", m);
  if (s.log_texts != nullptr)
    std::snprintf(log, sizeof log, s.log_texts->paths_agree_format, m);
  else
    std::snprintf(log, sizeof log, "%s", console);
  ReportDiagnostic(s.log_file, console, 1, log);
  return m;
}

bool FirstPath(CanonState& s, SearchPath& path, int& level, int level_limit,
               bool root_refined) {
  level = 1;
  if (!root_refined) Refine(s, RefineMode::kFromScratch, RowLevel(s, 1), ColumnLevel(s, 1));
  if (IsDiscrete(ColumnLevel(s, 1))) {
    path.depth = 0;
    s.current_record.depth = 0;
    return true;
  }
  int d = 1;
  for (;;) {
    ColumnPartition& here = ColumnLevel(s, d);
    ListTargetCell(s, here, d);
    const int x = IndividualizeFirst(s, here, ColumnLevel(s, d + 1));
    path[d] = x;
    path.depth = d;
    s.current_record.invariant[d] = NodeInvariant(s, d, path);
    CopyRowPartition(RowLevel(s, d), RowLevel(s, d + 1));
    Refine(s, RefineMode::kAfterIndividualisation, RowLevel(s, d + 1), ColumnLevel(s, d + 1));
    SDCODES_CHECK(PartitionIsEquitable(s, RowLevel(s, d + 1), ColumnLevel(s, d + 1)),
                  "the partition is equitable after a refinement");
    s.current_record.hash[d] = s.refinement_hash;
    d = d + 1;
    level = d;
    if (d >= level_limit) {
      s.search_ok = 0;
      s.search_failure = SearchFailure::kFirstPathTooDeep;
      return false;
    }
    if (IsDiscrete(ColumnLevel(s, d))) {
      path.depth = d - 1;
      s.current_record.depth = d - 1;
      return true;
    }
  }
}

}  // namespace sdcodes
