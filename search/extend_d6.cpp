// Distance-6 extension step [n, k] -> [n+2, k+1] and the classes of the
// candidates of the last step.
//
// The class of a last-step candidate y predicts the smallest weight the
// extension can gain: the new codewords are x + c with x the glued vector
// (syndrome y) and c in C, plus the coordinate pair.  If y is the syndrome of
// a single coordinate, a word of weight 2 appears (class 2); if it is a sum of
// three coordinate syndromes, one of weight 4 (class 4); otherwise the
// parities against the minimum-weight words decide.
#include <cstring>

#include "search/search.h"

namespace sdcodes {

void ParentColumnsD6(const LevelCode& L, Word* columns) {
  // Column c (1..k) of the extension's m x m block is the parent's column at
  // layout bit LayoutLowestBit(k) + c - 1; its rows are gathered as the bits
  // of a k-bit set.  Column 0, the new lower glue column, is empty in the
  // parent.
  const int k = L.k;
  columns[0] = 0;
  for (int c = 1; c <= k; ++c) {
    const int b = LayoutLowestBit(k) + c - 1;
    Word rows = 0;
    for (int r = 0; r < k; ++r) rows |= ((L.rows[r] >> b) & 1) << r;
    columns[c] = rows;
  }
}

void BuildAugmentedCodeD6(Word* standard_rows, Word* dual_rows, LevelCode& L,
                          GeneratorMatrix& M, Word y, int k, int n) {
  Word columns[kRows];
  ParentColumnsD6(L, columns);
  BuildAugmentedCodeD6(standard_rows, dual_rows, L, M, y, k, n, columns);
}

void BuildAugmentedCodeD6(Word* standard_rows, Word* dual_rows, LevelCode& L,
                          GeneratorMatrix& M, Word y, int k, int n,
                          const Word* parent_columns) {
  M.n = n;
  M.k = k;
  Word* rows = L.rows;
  Word* S = standard_rows;
  Word* D = dual_rows;

  // The glue columns: b0 just below the code, bt just above it, both
  // carrying y_r in old row r; they become the last and the first column of
  // the extension, whose layout is that of dimension k+1.  The new row k is
  // the identity bits of the rows selected by y plus b0, reduced by those
  // rows so that it has no bit in the old identity columns, and then each
  // selected row is reduced by the new row so that row k's identity bit bt
  // leaves them.  With X the sum of the selected old rows and y of odd
  // weight (so that the selected glue bits b0 + bt add up to b0 + bt once):
  //   new row k = (y at the identity bits) + X + bt,
  //   selected row r += b0 + (y at the identity bits) + X  =: delta.
  // For a parent in standard form the identity bits of X are those of y and
  // cancel, but the sums are written out in full so that any parent gives
  // what the row operations give.  Masks instead of branches: y is random.
  const Word b0 = Word{1} << LayoutBitBelow(k);
  const Word bt = Word{1} << LayoutBitAbove(k);
  Word x = 0;
  for (int r = 0; r < k; ++r) x ^= rows[r] & (Word{0} - ((y >> r) & 1));
  const Word delta = b0 ^ LayoutIdentityBits(y) ^ x;
  for (int r = 0; r < k; ++r) rows[r] ^= delta & (Word{0} - ((y >> r) & 1));
  rows[k] = delta ^ b0 ^ bt;

  const int m = k + 1;
  const int low = LayoutLowestBit(m);
  for (int i = 0; i <= k; ++i) S[i] = rows[i] >> low;

  // The second generator form, D[c] = bit c + the bits m+i of the rows i
  // with bit c in S's m x m block, without transposing the block: it is the
  // parent's block (parent_columns, shifted one column up by b0) changed by
  // delta in the rows of y, plus row k, which is delta without b0.  So
  // column c >= 1 of the block gains y and row k exactly when delta has bit
  // c, and column 0 (b0) holds the rows of y alone.
  const Word d = delta >> low;  // bit 0 is b0
  const Word gain = (y | (Word{1} << k)) << m;
  D[0] = Word{1} | (y << m);
  for (int c = 1; c <= k; ++c)
    D[c] = (Word{1} << c) | ((parent_columns[c] << m) ^ (gain & (Word{0} - ((d >> c) & 1))));

  // The 0/1 matrix of the extension is filled only when it is accepted
  // (FillExtensionMatrixD6): most extensions are rejected, and writing
  // (k+1) x (n+2) entries for each of them cost more than building the
  // code.  Nothing reads M.entries before the acceptance decision.
  L.k = M.k + 1;
  L.n = M.n + 2;
  M.k = L.k;
  M.n = L.n;
}

void FillExtensionMatrixD6(const LevelCode& L, GeneratorMatrix& M) {
  const int k = M.k;
  const int n = M.n;
  for (int c = 0; c < kColumns; ++c) M.entries[0][c] = 0;
  for (int r = 0; r <= k; ++r) M.entries[r][0] = 0;
  // Column 1 is the new identity column, columns 2 .. n-1 are the parent's
  // columns, column n the glue column.  Column c sits at bit
  // LayoutColumnBit(k, c), falling with c: each row is aligned once and
  // read from its top column down.
  const int top = LayoutColumnBit(k, 1);
  for (int r = 1; r <= k; ++r) {
    const Word row = L.rows[k - r] << (63 - top);
    std::int32_t* entry = M.entries[r];
    for (int c = 1; c <= n; ++c) entry[c] = static_cast<std::int32_t>((row >> (64 - c)) & 1);
  }
}

void PrepareClasses(SearchState& search, AnalysisState& analysis, int a) {
  // Syndromes of the coordinates outside the identity part, then of the
  // identity coordinates.
  // (A syndrome has a bits; the mask only guards the mark table against a
  // malformed dual form.)
  const Word mask = (Word{1} << a) - 1;
  for (int i = 0; i < a; ++i)
    search.syndrome_table[1 + i] = static_cast<std::int32_t>((analysis.dual_rows[i] >> a) & mask);
  for (int i = 0; i < a; ++i)
    search.syndrome_table[a + 1 + i] = static_cast<std::int32_t>(std::uint32_t{1} << (a - 1 - i));
  // Minimum-weight words as coefficient vectors in candidate bit order.
  for (int i = 0; i <= analysis.min_weight_last; ++i) analysis.min_weight_words[i] >>= a;
  // Syndromes are a-bit values: only marks 0 .. 2^a - 1 are ever used.
  std::memset(search.syndrome_marks, 0, std::size_t{1} << a);
  for (int i = 1; i <= 2 * a; ++i) {
    search.syndrome_marks[search.syndrome_table[i]] = 2;
    MarkSyndromeSums(search, 2 * a, search.syndrome_table[i], i + 1, 2);
  }
}

void MarkSyndromeSums(SearchState& search, int limit, std::int32_t acc, int start,
                      int level) {
  for (int t = start; t <= limit; ++t) {
    const std::int32_t x = search.syndrome_table[t] ^ acc;
    switch (level) {
      case 1:
        search.syndrome_marks[x] = 2;
        MarkSyndromeSums(search, limit, x, t + 1, 2);
        break;
      case 3:
        if (search.syndrome_marks[x] != 2) search.syndrome_marks[x] = 4;
        break;
      case 0:
      case 2:
        MarkSyndromeSums(search, limit, x, t + 1, level + 1);
        break;
      default:
        break;
    }
  }
}

namespace {

// Some recorded minimum-weight word meets v in an even number of
// coordinates of the coefficient space.
bool SomeEvenIntersection(const AnalysisState& analysis, std::int32_t v) {
  const std::uint32_t mask = static_cast<std::uint32_t>(v);
  for (int i = 0; i <= analysis.min_weight_last; ++i) {
    const std::uint32_t x = static_cast<std::uint32_t>(analysis.min_weight_words[i]) & mask;
    if ((__builtin_popcount(x) & 1) == 0) return true;
  }
  return false;
}

}  // namespace

int ClassifyCandidate(const SearchState& search, const AnalysisState& analysis,
                      std::int32_t v) {
  const std::uint8_t mark = search.syndrome_marks[v];
  if (analysis.min_weight == 2) {
    if (mark == 2) return 2;
    return SomeEvenIntersection(analysis, v) ? 2 : 4;
  }
  if (analysis.min_weight == 4) {
    if (mark == 2) return 2;
    if (mark == 4) return 4;
    return SomeEvenIntersection(analysis, v) ? 4 : 6;
  }
  return mark == 2 ? 2 : (mark == 4 ? 4 : 6);
}

}  // namespace sdcodes
