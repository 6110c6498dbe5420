#include "run/self_dual.h"

namespace sdcodes {

namespace {

Word ColumnBit(int column, int n) { return Word{1} << (n - 1 - column); }

bool SelfOrthogonal(const Word* rows, int k) {
  for (int i = 0; i < k; ++i) {
    for (int j = i; j < k; ++j) {
      // i == j: a binary vector is orthogonal to itself exactly when its
      // weight is even.
      if (__builtin_popcountll(rows[i] & rows[j]) % 2 != 0) return false;
    }
  }
  return true;
}

bool InStandardForm(const Word* rows, int k, int n) {
  for (int i = 0; i < k; ++i) {
    const Word identity_part = rows[i] >> (n - k);
    if (identity_part != Word{1} << (k - 1 - i)) return false;
  }
  return true;
}

}  // namespace

CodeCheck BringToStandardForm(Word* rows, int k, int n) {
  if (!SelfOrthogonal(rows, k)) return CodeCheck::kNotSelfOrthogonal;

  // Gauss-Jordan reduction on a copy: pivots[r] is the column of row r's
  // leading one; every other row is zero in that column.
  Word reduced[kRows];
  int pivots[kRows];
  for (int i = 0; i < k; ++i) reduced[i] = rows[i];
  int rank = 0;
  for (int column = 0; column < n && rank < k; ++column) {
    const Word bit = ColumnBit(column, n);
    int pivot = -1;
    for (int r = rank; r < k; ++r) {
      if (reduced[r] & bit) {
        pivot = r;
        break;
      }
    }
    if (pivot < 0) continue;
    const Word row = reduced[pivot];
    reduced[pivot] = reduced[rank];
    reduced[rank] = row;
    for (int r = 0; r < k; ++r) {
      if (r != rank && (reduced[r] & bit)) reduced[r] ^= row;
    }
    pivots[rank++] = column;
  }
  if (rank < k) return CodeCheck::kDependent;
  if (InStandardForm(rows, k, n)) return CodeCheck::kStandardForm;

  // New column order: the pivot columns, then the others, each in order.
  int order[kColumns];
  int placed = 0;
  for (int r = 0; r < k; ++r) order[placed++] = pivots[r];
  for (int column = 0, r = 0; column < n; ++column) {
    if (r < k && pivots[r] == column) {
      ++r;
    } else {
      order[placed++] = column;
    }
  }
  for (int i = 0; i < k; ++i) {
    Word permuted = 0;
    for (int to = 0; to < n; ++to) {
      if (reduced[i] & ColumnBit(order[to], n)) permuted |= ColumnBit(to, n);
    }
    rows[i] = permuted;
  }
  return CodeCheck::kConverted;
}

bool SpansSelfDualCode(const Word* rows, int k, int n) {
  if (n != 2 * k || k < 1 || k > kRows || !SelfOrthogonal(rows, k)) return false;
  Word basis[64] = {};
  for (int i = 0; i < k; ++i) {
    Word w = rows[i];
    while (w != 0 && basis[63 - __builtin_clzll(w)] != 0) w ^= basis[63 - __builtin_clzll(w)];
    if (w == 0) return false;  // dependent
    basis[63 - __builtin_clzll(w)] = w;
  }
  return true;
}

}  // namespace sdcodes
