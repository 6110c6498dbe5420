// Augmentation candidates: one vector per orbit of the automorphism group on
// the admissible syndromes, and the distance-4 extension step.
//
// A candidate y of a code C of dimension a is an a-bit vector: bit r is the
// value that the glued vector takes, as a linear functional, on row r of the
// centred layout.  The automorphism group acts on these functionals through
// the action matrices; two candidates of one orbit give equivalent
// extensions, so only the numerically smallest member of each orbit is tried.
#include <cstdio>
#include <cstring>

#include "run/console.h"
#include "search/search.h"

namespace sdcodes {

namespace {

// Splits the a candidate bits into a low half of h bits and a high half of
// a-h bits (both at most 10 for a <= 20), and tabulates, for every generator,
// the images of all vectors supported on either half.  The image of x is
// then two lookups and an XOR instead of a parity per row.  The tables are
// interleaved by generator: row x of the low table holds the images of x
// under generators 1 .. generator_count side by side, and so does row x of
// the high table, which starts after the 2^h rows of the low one.  The
// orbit walk applies every generator to one vector after the other, so it
// reads two short rows per vector instead of one line of each generator's
// own table, and the tables of all generators stay in the L1 cache next to
// the marks.
// Sets keeps_parity when every generator maps vectors of either weight
// parity to vectors of the same parity.  A linear map g does so exactly when
// every unit vector has an image of odd weight: the parity of g(x) is the sum
// of the parities of the images of the bits of x.
int BuildActionImages(SearchState& search, int generator_count, int a, bool& keeps_parity) {
  keeps_parity = true;
  const int h = (a + 1) / 2;
  const int high_bits = a - h;
  const std::size_t gens = static_cast<std::size_t>(generator_count);
  std::uint32_t* lo = search.action_images;
  std::uint32_t* hi = lo + (std::size_t{1} << h) * gens;
  for (std::size_t j = 0; j < gens; ++j) {
    const Word* A = search.action_matrices[j + 1];
    // Image of the unit vector of bit b: bit a-r is set when row r-1 of the
    // matrix has bit b.
    std::uint32_t unit[32] = {};
    for (int b = 0; b < a; ++b) {
      std::uint32_t g = 0;
      for (int r = 1; r <= a; ++r)
        if ((A[r - 1] >> b) & 1) g |= std::uint32_t{1} << (a - r);
      unit[b] = g;
      if ((__builtin_popcount(g) & 1) == 0) keeps_parity = false;
    }
    lo[j] = 0;
    for (std::uint32_t x = 1; x < (std::uint32_t{1} << h); ++x)
      lo[x * gens + j] = lo[(x & (x - 1)) * gens + j] ^ unit[__builtin_ctz(x)];
    hi[j] = 0;
    for (std::uint32_t x = 1; x < (std::uint32_t{1} << high_bits); ++x)
      hi[x * gens + j] = hi[(x & (x - 1)) * gens + j] ^ unit[h + __builtin_ctz(x)];
  }
  return h;
}

// The scan for orbit minima and the orbit walk.  A generator that maps a
// candidate to 0 is singular, which no automorphism is; the walk reports it.
// With kOddImages the candidates have odd weight (distance 6) and every
// generator keeps the parity, so no image can be 0 and the walk skips the
// test.
template <bool kOddImages>
std::int32_t ListOrbitMinima(SearchState& search, AnalysisState& analysis,
                             int generator_count, int penultimate_dimension, int a,
                             int h, std::int32_t* list, std::int32_t* classes,
                             std::FILE* log_file) {
  const std::int32_t limit = (std::int32_t{1} << a) - 1;
  // Only marks 0 .. limit are ever read or written for this dimension, so
  // clearing those is as good as clearing the whole table.
  std::memset(search.orbit_marks, 0, static_cast<std::size_t>(limit) + 1);
  const bool penultimate = a == penultimate_dimension;
  const bool classify = kDistance6 && penultimate;
  const std::uint32_t low_mask = (std::uint32_t{1} << h) - 1;
  const int gens = generator_count;
  const std::uint32_t* const low_images = search.action_images;
  const std::uint32_t* const high_images =
      low_images + (std::size_t{1} << h) * static_cast<std::size_t>(gens);
  // Distance 4 glues even-weight syndromes, distance 6 odd-weight ones.
  const unsigned wrong_parity = kDistance4 ? 1u : 0u;
  std::uint8_t* marks = search.orbit_marks;
  std::int32_t* queue = search.orbit_queue;
  std::int32_t count = 0;

  for (std::int32_t v = 1; v <= limit; ++v) {
    if (static_cast<unsigned>(__builtin_parity(static_cast<unsigned>(v))) == wrong_parity)
      marks[v] = 1;
    if (marks[v] != 0) continue;
    // Class 8 (none) unless the candidate is classified.  current_class
    // keeps the last candidate's value: for a dimension-20 target,
    // SelectCandidateClass sets it only at the last step, and the analyses
    // of the other steps read what is there.
    std::int32_t cls = 8;
    if constexpr (kDistance6) {
      if (classify) cls = ClassifyCandidate(search, analysis, v);
    }
    search.current_class = cls;
    ++count;
    marks[v] = 1;
    queue[1] = v;
    std::int32_t size = 1;
    list[count] = v;
    if (penultimate) classes[count] = cls;
    // Walk the orbit of v: every member is marked so that the scan skips it.
    for (std::int32_t q = 1; q <= size; ++q) {
      const std::uint32_t x = static_cast<std::uint32_t>(queue[q]);
      const std::uint32_t* lo = low_images + static_cast<std::size_t>(x & low_mask) * gens;
      const std::uint32_t* hi = high_images + static_cast<std::size_t>(x >> h) * gens;
      for (int j = 0; j < gens; ++j) {
        const std::uint32_t g = lo[j] ^ hi[j];
        if (!kOddImages && g == 0) ReportDiagnostic(log_file, "ERROR3 in\n", 1, "ERROR3 in \n");
        if (marks[g] == 0) {
          marks[g] = 1;
          queue[++size] = static_cast<std::int32_t>(g);
        }
      }
    }
  }
  return count;
}

}  // namespace

void GenerateCandidates(SearchState& search, AnalysisState& analysis,
                        int generator_count, int penultimate_dimension, int a,
                        std::int32_t* list, std::int32_t* classes,
                        std::FILE* log_file) {
  if (a < 0 || a > 20) {
    // Candidates of more than 20 bits do not fit the mark and queue tables.
    std::printf("\nERROR: dimension %d too large for the candidate tables\n", a);
    list[kCandidateCountIndex] = 0;
    return;
  }
  const bool penultimate = a == penultimate_dimension;
  // The bound of the minimum-distance filter for the extensions (search.h).
  const int required =
      RequiredMinimumDistance(search.min_distance, penultimate_dimension + 1, a + 1);
  const bool filtered = kDistance6 && search.min_distance > 0 && required > 2;
  search.candidate_reach[a] = filtered ? ExactlyReachedBound(analysis, required) : 0;
  if constexpr (kDistance6) {
    if (penultimate || filtered) PrepareClasses(search, analysis, a);
  }
  bool keeps_parity = false;
  const int h = BuildActionImages(search, generator_count, a, keeps_parity);
  if (filtered && keeps_parity) {
    const std::int32_t reaching = ListCandidatesReaching(search, analysis, generator_count, a,
                                                         required, penultimate, list, classes);
    if (reaching >= 0) {
      list[kCandidateCountIndex] = reaching;
      return;
    }
  }
  list[kCandidateCountIndex] =
      kDistance6 && keeps_parity
          ? ListOrbitMinima<true>(search, analysis, generator_count, penultimate_dimension, a,
                                  h, list, classes, log_file)
          : ListOrbitMinima<false>(search, analysis, generator_count, penultimate_dimension,
                                   a, h, list, classes, log_file);
  if (filtered) {
    list[kCandidateCountIndex] =
        DropCandidatesBelow(search, analysis, a, required, penultimate, list, classes);
  }
}

void DualRowsFromStandard(const Word* standard_rows, Word* dual_rows, int m) {
  // The m x m block of S is transposed: bit c of S[i] becomes bit m + i of
  // D[c].  Only the set bits are visited (the block is sparse after the
  // glue steps, and this runs for every extension tested).
  const Word* S = standard_rows;
  Word* D = dual_rows;
  const Word block = (Word{1} << m) - 1;  // m <= 22
  Word bit = 1;
  for (int c = 0; c < m; ++c, bit <<= 1) D[c] = bit;
  // bit is now Word{1} << m, the identity bit of row 0.
  for (int i = 0; i < m; ++i, bit <<= 1)
    for (Word bits = S[i] & block; bits != 0; bits &= bits - 1)
      D[__builtin_ctzll(bits)] |= bit;
}

void BuildAugmentedCodeD4(Word* standard_rows, Word* dual_rows, LevelCode& L,
                          GeneratorMatrix& M, Word y, int k, int n) {
  M.n = n;
  M.k = k;
  Word* rows = L.rows;
  Word* S = standard_rows;
  Word* D = dual_rows;
  // Bit l of a Word, and bit e-1 for the 1-based index e >= 1.
  const auto bit_of = [](int l) { return Word{1} << l; };
  const auto index_bit = [](int e) { return Word{1} << (e - 1); };

  // Two glue columns just below the code, carrying y_r in old row r.
  const Word v = bit_of(LayoutBitBelow(k)) | bit_of(LayoutBitBelow(k) - 1);
  for (int r = 0; r < k; ++r)
    if ((y >> r) & 1) rows[r] |= v;

  // Old rows, 1-based for the moment: bits 0, 1 are the glue columns, bits
  // 2 .. 2k+1 the columns of C, row i has its identity bit at k+1+i.
  S[0] = 0;
  for (int i = 1; i <= k; ++i) S[i] = rows[i - 1] >> (LayoutBitBelow(k) - 1);

  // Dual basis of the old rows.
  for (int e = 1; e <= k + 2; ++e) D[e] = index_bit(e);
  for (int i = 1; i <= k; ++i)
    for (int e = 1; e <= k + 2; ++e)
      if ((S[i] >> (e - 1)) & 1) D[e] ^= index_bit(k + 2 + i);

  // Glue vector: the first dual vector that does not reduce to 0 modulo the
  // old rows.
  Word w = 0;
  for (int j = 1; j <= k + 2; ++j) {
    w = D[j];
    for (int c = k + 3; c <= 2 * k + 2; ++c)
      if ((w >> (c - 1)) & 1) w ^= S[c - k - 2];
    if (w != 0) break;
  }

  // Two new rows whose sum is the weight-4 word on bits 0, 1, 2k+2, 2k+3.
  for (int i = 0; i < k; ++i) S[i] = S[i + 1];
  S[k] = w ^ bit_of(2 * k + 2);
  S[k + 1] = w ^ bit_of(2 * k + 3) ^ bit_of(1) ^ bit_of(0);

  // Second generator form of the extended code: identity on bits 0 .. k+1.
  DualRowsFromStandard(S, D, k + 2);
  for (int c = 0; c <= k + 1; ++c) rows[c] = D[c];

  // The matrix, 1-based; row r is D[k+2-r], column m is bit m-1.
  for (int c = 0; c < kColumns; ++c) M.entries[0][c] = 0;
  for (int r = 0; r <= k + 2; ++r) M.entries[r][0] = 0;
  for (int r = 1; r <= k + 2; ++r) {
    const Word d = D[k + 2 - r];
    for (int c = 0; c <= n + 3; ++c) M.entries[r][c + 1] = static_cast<std::int32_t>((d >> c) & 1);
  }

  L.k = M.k + 2;
  L.n = M.n + 4;
  M.k = L.k;
  M.n = L.n;
}

void BuildAugmentedCode(Word* standard_rows, Word* dual_rows, LevelCode& L,
                        GeneratorMatrix& M, Word y, int k, int n) {
  if constexpr (kDistance4)
    BuildAugmentedCodeD4(standard_rows, dual_rows, L, M, y, k, n);
  else
    BuildAugmentedCodeD6(standard_rows, dual_rows, L, M, y, k, n);
}

}  // namespace sdcodes
