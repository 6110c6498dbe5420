// The minimum-distance filter of the distance-6 search (search.h): which
// codes may still lead to codes of the target with d >= D, and the
// candidates whose extensions reach the bound of their dimension.
//
// The extensions of a code C of dimension a with d(C) >= R - 2 whose
// minimum distance is at least R.  Let X be the extension by candidate y,
// with the new coordinates p and q.  A word c of C lies in X as (0, 0, c)
// when <c, x> = 0 for the glued vector x, and as (1, 1, c) otherwise; in
// coefficients (c = sum of u_r times row r) <c, x> is the parity of u & y.
// The other words of X are (1, 0, c) and (0, 1, c) with c of odd weight in
// the coset of C whose syndrome is y.  So X has a word of weight below R
// exactly when
// - a word of C of weight R - 2 (the lightest there can be) has <c, x> = 0:
//   it stays as it is; lighter words do not exist and heavier ones, or
//   those that gain the pair of ones, weigh R or more; or
// - y is the syndrome of a vector of odd weight at most R - 3: a sum of
//   1, 3, ... such coordinate syndromes.
// The first condition is affine: the candidates with <c, x> = 1 for every
// word of weight R - 2 form a coset of a subspace, the parity rule of the
// candidates (odd weight: the all-one word of C gets the pair of ones) is
// one more such equation, and when the equations contradict each other no
// extension of C can reach R.  Every automorphism of C permutes the words of
// weight R - 2 and the coordinates, so the coset and the set of syndrome
// sums are unions of orbits: the orbit minima inside them are exactly the
// candidates of the full list whose extensions reach R, in the same order.
#include <algorithm>
#include <cstring>

#include "search/search.h"

namespace sdcodes {

int AnalysedMinimumDistance(const AnalysisState& analysis) {
  for (int w = 1; w < kColumns; ++w)
    if (analysis.weight_counts[w] != 0) return w;
  return 0;
}

namespace {

// Every self-dual code has d >= 2: bounds of 2 or less drop nothing.
constexpr int kNoBound = 2;
// Excluded knows the sums of 1, 3 and 5 syndromes: the bounds up to 8.
constexpr int kLargestExcludedBound = 8;

// The equations <u, y> = 1 over GF(2)^a in reduced echelon form: row i has
// its pivot at bit pivot[i] and the right-hand side 1 at bit a; no other
// row has the pivot bit.
struct CandidateEquations {
  Word rows[kRows + 1];
  int pivot[kRows + 1];
  int rank;
  bool consistent;
};

void AddEquation(CandidateEquations& e, Word row, int a) {
  for (int i = 0; i < e.rank; ++i)
    if ((row >> e.pivot[i]) & 1) row ^= e.rows[i];
  const Word unknowns = row & ((Word{1} << a) - 1);
  if (unknowns == 0) {
    if (row != 0) e.consistent = false;  // 0 = 1
    return;
  }
  const int p = 63 - __builtin_clzll(unknowns);
  for (int i = 0; i < e.rank; ++i)
    if ((e.rows[i] >> p) & 1) e.rows[i] ^= row;
  e.rows[e.rank] = row;
  e.pivot[e.rank] = p;
  ++e.rank;
}

// The equations of the extensions of the code of the last analysis
// (dimension a) that have no word of weight below R: the parity of the
// candidate, and one per word of weight R - 2 (as coefficients in candidate
// bit order, the word's high a bits).  Only the parity when the analysis
// did not record every word of weight R - 2.
CandidateEquations ExtensionEquations(const AnalysisState& analysis, int a, int R) {
  CandidateEquations e{};
  e.consistent = true;
  const Word rhs = Word{1} << a;
  AddEquation(e, rhs | (rhs - 1), a);
  const int w = R - 2;
  if (w > analysis.max_weight) return e;
  for (std::int32_t i = 0; i < analysis.stored_count && e.consistent; ++i)
    if (2 * analysis.half_weights[i] == w) AddEquation(e, rhs | (analysis.stored_words[i] >> a), a);
  return e;
}

// The equations as one signature per syndrome: bit i is the parity of
// equation row i on it (its unknowns only), so the signature of a sum is the
// XOR of the signatures, and the members of the coset are the vectors whose
// signature is that of the right-hand sides.
struct Signatures {
  std::uint32_t of_syndrome[kCoordinateSlots];
  std::uint32_t coset;
};

Signatures SyndromeSignatures(const SearchState& search, const CandidateEquations& e, int a) {
  Signatures g{};
  const Word unknowns = (Word{1} << a) - 1;
  for (int i = 0; i < e.rank; ++i)
    if ((e.rows[i] >> a) & 1) g.coset |= std::uint32_t{1} << i;
  for (int t = 1; t <= 2 * a; ++t) {
    const Word v = static_cast<std::uint32_t>(search.syndrome_table[t]);
    std::uint32_t sig = 0;
    for (int i = 0; i < e.rank; ++i)
      sig |= static_cast<std::uint32_t>(__builtin_parityll(e.rows[i] & unknowns & v)) << i;
    g.of_syndrome[t] = sig;
  }
  return g;
}

// The coordinates of each signature, as a bit set over the indices 1 .. 2a:
// an open-addressed table, at most 2a keys in kSignatureSlots slots.
constexpr int kSignatureSlots = 128;
static_assert(kSignatureSlots >= 2 * kCoordinateSlots);
struct SignatureIndex {
  std::uint32_t key[kSignatureSlots];
  Word members[kSignatureSlots];  // 0: the slot is free
};

int SignatureSlot(const SignatureIndex& index, std::uint32_t sig) {
  int slot = static_cast<int>((sig * 2654435761u) >> 25);  // 7 bits
  while (index.members[slot] != 0 && index.key[slot] != sig) slot = (slot + 1) % kSignatureSlots;
  return slot;
}

// Syndrome sums of 5 coordinates inside the coset of the equations (mark 6
// where no smaller sum is marked): only members of the coset are ever looked
// up (the candidates are its members, or are tested against the equations
// first), and every way of writing a member as a sum of 5 syndromes has the
// coset's signature.  So the fifth syndrome of a sum is found by its
// signature, C(2a, 4) lookups instead of the C(2a, 5) sums.
void MarkFiveSums(SearchState& search, const CandidateEquations& e, int a) {
  const int m = 2 * a;
  const std::int32_t* s = search.syndrome_table;
  std::uint8_t* marks = search.syndrome_marks;
  const Signatures g = SyndromeSignatures(search, e, a);
  SignatureIndex index{};
  for (int t = 1; t <= m; ++t) {
    const int slot = SignatureSlot(index, g.of_syndrome[t]);
    index.key[slot] = g.of_syndrome[t];
    index.members[slot] |= Word{1} << t;
  }
  for (int i1 = 1; i1 <= m; ++i1)
    for (int i2 = i1 + 1; i2 <= m; ++i2) {
      const std::int32_t x2 = s[i1] ^ s[i2];
      const std::uint32_t g2 = g.of_syndrome[i1] ^ g.of_syndrome[i2];
      for (int i3 = i2 + 1; i3 <= m; ++i3) {
        const std::int32_t x3 = x2 ^ s[i3];
        const std::uint32_t g3 = g2 ^ g.of_syndrome[i3];
        for (int i4 = i3 + 1; i4 < m; ++i4) {
          const std::int32_t x4 = x3 ^ s[i4];
          const std::uint32_t needed = g3 ^ g.of_syndrome[i4] ^ g.coset;
          const Word later = ~((Word{2} << i4) - 1);  // indices above i4
          for (Word fifth = index.members[SignatureSlot(index, needed)] & later; fifth != 0;
               fifth &= fifth - 1) {
            std::uint8_t& mark = marks[x4 ^ s[__builtin_ctzll(fifth)]];
            if (mark == 0) mark = 6;
          }
        }
      }
    }
}

// Which syndrome sums a candidate may not be, for the bound R: 1 coordinate
// (mark 2) from R = 4, 3 (mark 4) from R = 6, 5 from R = 8 (through the
// marks when MarkFiveSums ran, else through the pairs).
struct SyndromeExclusion {
  int R;
  bool five_marked;
};

SyndromeExclusion PrepareExclusion(SearchState& search, const CandidateEquations& e, int a,
                                   int R, std::int64_t candidates) {
  SyndromeExclusion x{R, false};
  if (R > 6) {
    // The pairs cost C(2a, 2) lookups per candidate, the marks C(2a, 4)
    // lookups and the sums of 5 that lie in the coset, about C(2a, 5) / 2^rank,
    // once.
    const std::int64_t m = 2 * a;
    const std::int64_t pairs = m * (m - 1) / 2;
    const std::int64_t fours = pairs * (m - 2) * (m - 3) / 12;
    const std::int64_t fives = fours * (m - 4) / 5;
    if (candidates * pairs > fours + (fives >> std::min(e.rank, 62))) {
      MarkFiveSums(search, e, a);
      x.five_marked = true;
    }
  }
  return x;
}

bool Excluded(const SearchState& search, const SyndromeExclusion& x, int a, std::int32_t y) {
  const std::uint8_t mark = search.syndrome_marks[y];
  if (mark == 2) return true;
  if (mark == 4) return x.R > 4;
  if (x.R <= 6) return false;
  if (x.five_marked) return mark != 0;
  // y is a sum of 5 syndromes exactly when y plus two of them is a sum of
  // 1 or 3 (a sum of 1 or 3 for y itself is caught above).
  const std::int32_t* s = search.syndrome_table;
  for (int i = 1; i <= 2 * a; ++i)
    for (int j = i + 1; j <= 2 * a; ++j)
      if (search.syndrome_marks[y ^ s[i] ^ s[j]] != 0) return true;
  return false;
}

bool SolvesEquations(const CandidateEquations& e, int a, std::int32_t y) {
  const Word v = static_cast<std::uint32_t>(y);
  for (int i = 0; i < e.rank; ++i)
    if (static_cast<Word>(__builtin_parityll(e.rows[i] & v)) != ((e.rows[i] >> a) & 1))
      return false;
  return true;
}

// The cosets enumerated instead of the whole space: at most 1/64 of it.
constexpr int kCosetAdvantageBits = 6;
// Candidates tested for sums of 5 syndromes through the pairs, at most:
// about C(42, 5) / C(42, 2), where marking the sums costs as much.
constexpr std::int64_t kPairsBeforeMarks = 1024;

}  // namespace

namespace {

// The coset of the solutions of the equations: a particular solution and a
// basis of the solutions of the homogeneous equations.
struct Coset {
  Word particular;
  Word basis[kRows];
  int dimension;
};

Coset SolutionCoset(const CandidateEquations& e, int a) {
  Coset c{};
  Word pivots = 0;
  for (int i = 0; i < e.rank; ++i) {
    pivots |= Word{1} << e.pivot[i];
    if ((e.rows[i] >> a) & 1) c.particular |= Word{1} << e.pivot[i];
  }
  for (int f = 0; f < a; ++f) {
    if ((pivots >> f) & 1) continue;
    Word v = Word{1} << f;
    for (int i = 0; i < e.rank; ++i)
      if ((e.rows[i] >> f) & 1) v |= Word{1} << e.pivot[i];
    c.basis[c.dimension++] = v;
  }
  return c;
}

// The syndromes of the coordinates and the marks of their single and triple
// sums, as PrepareClasses makes them (without touching the analysis).
void MarkCoordinateSyndromes(SearchState& search, const AnalysisState& analysis, int a) {
  const Word mask = (Word{1} << a) - 1;
  for (int i = 0; i < a; ++i)
    search.syndrome_table[1 + i] = static_cast<std::int32_t>((analysis.dual_rows[i] >> a) & mask);
  for (int i = 0; i < a; ++i)
    search.syndrome_table[a + 1 + i] = static_cast<std::int32_t>(std::uint32_t{1} << (a - 1 - i));
  std::memset(search.syndrome_marks, 0, std::size_t{1} << a);
  for (int i = 1; i <= 2 * a; ++i) {
    search.syndrome_marks[search.syndrome_table[i]] = 2;
    MarkSyndromeSums(search, 2 * a, search.syndrome_table[i], i + 1, 2);
  }
}

}  // namespace

bool MayReachMinimumDistance(SearchState& search, const AnalysisState& analysis,
                             int target_dimension, int a) {
  const int required = RequiredMinimumDistance(search.min_distance, target_dimension, a);
  if (required > kNoBound && AnalysedMinimumDistance(analysis) < required) return false;
  if (a >= target_dimension) return true;
  // Some extension must reach the next bound: its equations must be
  // solvable, and when their solutions are few, one of them must avoid the
  // excluded syndrome sums.  This spares the canonical search of the codes
  // that would only give an empty list of candidates.
  const int next = RequiredMinimumDistance(search.min_distance, target_dimension, a + 1);
  if (next <= kNoBound) return true;
  const CandidateEquations e = ExtensionEquations(analysis, a, next);
  if (!e.consistent) return false;
  if (a - e.rank > a - kCosetAdvantageBits) return true;
  const Coset c = SolutionCoset(e, a);
  const std::int64_t size = std::int64_t{1} << c.dimension;
  // One candidate that is no excluded sum suffices, so the sums of 5 are
  // looked up through the pairs, never marked; a coset for which that
  // could cost more than marking them is left to GenerateCandidates.
  const SyndromeExclusion exclusion{next, false};
  if (next > 6 && size > kPairsBeforeMarks) return true;
  MarkCoordinateSyndromes(search, analysis, a);
  Word y = c.particular;
  for (std::int64_t g = 0; g < size; ++g) {
    if (g > 0) y ^= c.basis[__builtin_ctzll(static_cast<unsigned long long>(g))];
    if (!Excluded(search, exclusion, a, static_cast<std::int32_t>(y))) return true;
  }
  return false;
}

int ExactlyReachedBound(const AnalysisState& analysis, int required) {
  return required <= kLargestExcludedBound && required - 2 <= analysis.max_weight ? required : 0;
}

std::int32_t ListCandidatesReaching(SearchState& search, AnalysisState& analysis,
                                    int generator_count, int a, int required,
                                    bool penultimate, std::int32_t* list,
                                    std::int32_t* classes) {
  const CandidateEquations e = ExtensionEquations(analysis, a, required);
  if (!e.consistent) return 0;
  const int free_count = a - e.rank;
  if (free_count > a - kCosetAdvantageBits) return -1;  // the scan is cheaper

  // The coset: the particular solution with every free unknown 0, plus the
  // span of one vector per free unknown.
  const Coset c = SolutionCoset(e, a);
  const std::int64_t size = std::int64_t{1} << free_count;
  const SyndromeExclusion exclusion = PrepareExclusion(search, e, a, required, size);
  std::int32_t count = 0;
  Word y = c.particular;
  for (std::int64_t g = 0; g < size; ++g) {
    // Gray code: one basis vector changes from one member to the next.
    if (g > 0) y ^= c.basis[__builtin_ctzll(static_cast<unsigned long long>(g))];
    const std::int32_t v = static_cast<std::int32_t>(y);
    if (!Excluded(search, exclusion, a, v)) list[++count] = v;
  }
  std::sort(list + 1, list + 1 + count);

  // Orbit minima: in increasing order, a member not yet met is the least of
  // its orbit (the orbit lies in the set); its orbit is then marked.
  const int h = (a + 1) / 2;
  const std::uint32_t low_mask = (std::uint32_t{1} << h) - 1;
  const int gens = generator_count;
  const std::uint32_t* const low_images = search.action_images;
  const std::uint32_t* const high_images =
      low_images + (std::size_t{1} << h) * static_cast<std::size_t>(gens);
  std::uint8_t* marks = search.orbit_marks;
  // The scan of the whole space leaves its marks set.
  std::memset(marks, 0, std::size_t{1} << a);
  std::int32_t* queue = search.orbit_queue;
  std::int32_t queued = 0;
  std::int32_t kept = 0;
  std::int32_t cls = 8;
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t v = list[i];
    if (marks[v] != 0) continue;
    cls = penultimate ? ClassifyCandidate(search, analysis, v) : 8;
    list[++kept] = v;
    if (penultimate) classes[kept] = cls;
    marks[v] = 1;
    std::int32_t q = queued;
    queue[++queued] = v;
    while (q < queued) {
      const std::uint32_t x = static_cast<std::uint32_t>(queue[++q]);
      const std::uint32_t* lo = low_images + static_cast<std::size_t>(x & low_mask) * gens;
      const std::uint32_t* hi = high_images + static_cast<std::size_t>(x >> h) * gens;
      for (int j = 0; j < gens; ++j) {
        const std::uint32_t image = lo[j] ^ hi[j];
        if (marks[image] == 0) {
          marks[image] = 1;
          queue[++queued] = static_cast<std::int32_t>(image);
        }
      }
    }
  }
  search.current_class = cls;
  return kept;
}

std::int32_t DropCandidatesBelow(SearchState& search, const AnalysisState& analysis, int a,
                                 int required, bool penultimate, std::int32_t* list,
                                 std::int32_t* classes) {
  const CandidateEquations e = ExtensionEquations(analysis, a, required);
  if (!e.consistent) return 0;
  const std::int32_t count = list[kCandidateCountIndex];
  const SyndromeExclusion exclusion = PrepareExclusion(search, e, a, required, count);
  std::int32_t kept = 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    if (!SolvesEquations(e, a, list[i]) || Excluded(search, exclusion, a, list[i])) continue;
    list[++kept] = list[i];
    if (penultimate) classes[kept] = classes[i];
  }
  return kept;
}

}  // namespace sdcodes
