// The check every input record passes before the search sees it.
//
// The search builds on a generator matrix [I | B] of a self-dual [2k, k]
// code: the identity in the first k columns tells it which coordinates carry
// the information set, and self-duality is what every later extension step
// preserves.  A matrix that is not self-dual would give output codes that
// are not self-dual either, and since an M file is the input of the next
// run, one such record would spoil every later classification.
#pragma once

#include "run/generator_state.h"

namespace sdcodes {

enum class CodeCheck {
  kStandardForm,       // self-dual and already [I | B]; rows unchanged
  kConverted,          // self-dual, rows rewritten to an equivalent [I | B]
  kDependent,          // the rows are linearly dependent
  kNotSelfOrthogonal,  // a row of odd weight or two rows not orthogonal
};

// rows[0..k-1] are vectors of length n = 2k (column j is bit n-1-j).
// Linearly independent, self-orthogonal rows with n = 2k span a self-dual
// code (dimension k = n/2 inside its own dual of dimension n - k).  Such a
// matrix that is not [I | B] is replaced by one of an equivalent code:
// Gauss-Jordan reduction (same code) puts an identity into the pivot
// columns, and moving the pivot columns to the front in their order, the
// others behind them in theirs (a coordinate permutation) gives [I | B].
// The classification only needs the code up to equivalence.
CodeCheck BringToStandardForm(Word* rows, int k, int n);

// rows[0..k-1] (any bit layout) span a self-dual code of length n: n = 2k,
// the rows are linearly independent and self-orthogonal.  Every code the
// search accepts must be one (checked with SDCODES_CHECKS).
bool SpansSelfDualCode(const Word* rows, int k, int n);

}  // namespace sdcodes
