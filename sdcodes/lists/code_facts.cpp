// Independent analysis of one code: linear algebra over GF(2), the words of
// low weight by a full walk over the 2^k codewords, and nauty (the library,
// sparse form) on the bipartite graph of coordinates and words.
//
// Why the graph gives Aut C.  Let W be the set of all words of weight at
// most w, for the smallest w such that W spans C.  W is fixed by every
// automorphism of C, and a coordinate permutation that maps W onto itself
// maps the span C onto itself; so Aut C is exactly the stabiliser of W.  In
// the graph with the coordinates in one colour class, one vertex per word of
// W in the other, and an edge where a word has a 1, a colour-preserving
// automorphism is a coordinate permutation together with the permutation it
// induces on W (the words are distinct sets, so the second is determined by
// the first).  Hence |Aut graph| = |Aut C|, and two codes are equivalent
// exactly when their graphs are isomorphic, i.e. when nauty's canonical
// labellings give equal graphs.  Equal canonical graphs mean equal word sets
// in canonical coordinates, hence equal spans: the canonically relabelled
// code in reduced echelon form (k words) is as good a certificate as the
// canonical graph, and much smaller.
//
// Why the order is exact.  nauty's order is a double; the exact order is the
// product of the indices nauty passes to the level procedure: along the first
// path v1, v2, ... of the search tree the index at level i is the length of
// the orbit of v_i under the pointwise stabiliser of v1..v_{i-1}, the search
// of that subtree having found generators of that stabiliser, and at the leaf
// the stabiliser is trivial; by the orbit-stabiliser theorem the product is
// |Aut|.  It is multiplied exactly here and compared with nauty's double.
// Every generator nauty reports is also checked to map the code onto itself.
#include "sdcodes/lists/code_facts.h"

#include <nauty/nausparse.h>

#include <bit>
#include <cmath>
#include <vector>

namespace sdcodes {

#if !HAVE_TLS
#error "the nauty library must be built with thread-local storage (USE_TLS)"
#endif

namespace {

int Weight(Word w) { return std::popcount(w); }

}  // namespace

struct AnalysisScratch {
  // Codeword walk: all sums of the first half of the rows, of the second.
  std::vector<Word> low, high, all_sums;
  std::array<std::size_t, kMaxDimension + 2> low_offset{}, high_offset{};
  // Words by weight, weights 0..kMaxLength.
  std::array<std::vector<Word>, kMaxLength + 1> by_weight;
  // The graph and nauty's arrays.
  std::vector<std::size_t> v;
  std::vector<int> d, e, lab, ptn, orbits;
  sparsegraph canonical;
  // Results of the callbacks of the current call.
  const Word* basis = nullptr;  // reduced rows of the code being analysed
  int k = 0, n = 0;
  ExactInt order;
  bool order_overflow = false;
  bool generator_outside = false;
  int generators = 0;
};

void ScratchDeleter::operator()(AnalysisScratch* s) const {
  if (s == nullptr) return;
  SG_FREE(s->canonical);
  delete s;
}

std::unique_ptr<AnalysisScratch, ScratchDeleter> NewAnalysisScratch() {
  std::unique_ptr<AnalysisScratch, ScratchDeleter> s(new AnalysisScratch);
  SG_INIT(s->canonical);
  return s;
}

void ReleaseNautyThreadStorage() {
  nauty_freedyn();
  nautil_freedyn();
  nausparse_freedyn();
}

int ReduceRows(Word* rows, int count, int n) {
  int rank = 0;
  for (int bit = n - 1; bit >= 0 && rank < count; --bit) {
    const Word mask = Word{1} << bit;
    int pivot = -1;
    for (int r = rank; r < count; ++r)
      if (rows[r] & mask) {
        pivot = r;
        break;
      }
    if (pivot < 0) continue;
    std::swap(rows[rank], rows[pivot]);
    for (int r = 0; r < count; ++r)
      if (r != rank && (rows[r] & mask)) rows[r] ^= rows[rank];
    ++rank;
  }
  return rank;
}

namespace {

// True when w lies in the span of the reduced rows (pivots strictly
// decreasing): clear each pivot bit that w holds.
bool InSpan(Word w, const Word* reduced, int k) {
  for (int i = 0; i < k; ++i) {
    const Word pivot = std::bit_floor(reduced[i]);
    if (w & pivot) w ^= reduced[i];
  }
  return w == 0;
}

// nauty's callbacks carry no user pointer: the scratch of the calling thread.
thread_local AnalysisScratch* current = nullptr;

void OnLevel(int*, int*, int, int*, statsblk*, int, int index, int, int, int, int) {
  if (!MultiplySmall(current->order, static_cast<std::uint32_t>(index)))
    current->order_overflow = true;
}

// perm[v] is the image of vertex v; the coordinates are vertices 0..n-1.
void OnAutomorphism(int, int* perm, int*, int, int, int) {
  AnalysisScratch& s = *current;
  ++s.generators;
  for (int i = 0; i < s.k; ++i) {
    const Word row = s.basis[i];
    Word image = 0;
    for (int c = 0; c < s.n; ++c) {
      if (row >> (s.n - 1 - c) & 1) {
        const int to = perm[c];
        if (to < 0 || to >= s.n) {
          s.generator_outside = true;
          return;
        }
        image |= Word{1} << (s.n - 1 - to);
      }
    }
    if (!InSpan(image, s.basis, s.k)) {
      s.generator_outside = true;
      return;
    }
  }
}

// The sums of rows[0..count-1] ordered by the number of rows in them, with
// offsets: the sums of j rows are sums[offset[j] .. offset[j+1]-1].
void SumsBySize(const Word* rows, int count, std::vector<Word>& all, std::vector<Word>& sums,
                std::array<std::size_t, kMaxDimension + 2>& offset) {
  const std::size_t total = std::size_t{1} << count;
  all.assign(total, 0);
  for (std::size_t i = 1; i < total; ++i) all[i] = all[i & (i - 1)] ^ rows[std::countr_zero(i)];
  offset.fill(0);
  for (std::size_t i = 0; i < total; ++i) ++offset[static_cast<std::size_t>(std::popcount(i)) + 1];
  for (int j = 1; j <= count + 1; ++j) offset[static_cast<std::size_t>(j)] += offset[static_cast<std::size_t>(j - 1)];
  for (int j = count + 2; j < kMaxDimension + 2; ++j) offset[static_cast<std::size_t>(j)] = total;
  sums.resize(total);
  std::array<std::size_t, kMaxDimension + 2> next = offset;
  for (std::size_t i = 0; i < total; ++i) sums[next[static_cast<std::size_t>(std::popcount(i))]++] = all[i];
}

// Files the nonzero codewords of weight <= cap by weight.  The rows are in
// reduced echelon form: every row has a 1 in its pivot column where all
// other rows have 0, so a sum of j rows has weight at least j and only the
// sums of at most cap rows can qualify (for k = 18 and cap = 8 about 107,000
// of the 262,144 codewords).  Meet in the middle: a sum of a rows of the
// first half and b of the second, a + b <= cap.
void CollectLowWords(const Word* reduced, int k, int cap, AnalysisScratch& s) {
  for (auto& bucket : s.by_weight) bucket.clear();
  const int half = k / 2;
  const int rest = k - half;
  SumsBySize(reduced, half, s.all_sums, s.low, s.low_offset);
  SumsBySize(reduced + half, rest, s.all_sums, s.high, s.high_offset);
  for (int b = 0; b <= std::min(rest, cap); ++b) {
    const std::size_t low_end = s.low_offset[static_cast<std::size_t>(std::min(half, cap - b) + 1)];
    for (std::size_t j = s.high_offset[static_cast<std::size_t>(b)];
         j < s.high_offset[static_cast<std::size_t>(b + 1)]; ++j) {
      const Word h = s.high[j];
      for (std::size_t i = 0; i < low_end; ++i) {
        const Word w = h ^ s.low[i];
        const int wt = Weight(w);
        if (wt <= cap) s.by_weight[static_cast<std::size_t>(wt)].push_back(w);
      }
    }
  }
  s.by_weight[0].clear();  // the zero word
}

// Walks all 2^k codewords and files those of weight <= cap by weight.
void CollectWords(const Word* rows, int k, int cap, AnalysisScratch& s) {
  for (auto& bucket : s.by_weight) bucket.clear();
  const int half = k / 2;
  const int rest = k - half;
  s.low.assign(std::size_t{1} << half, 0);
  s.high.assign(std::size_t{1} << rest, 0);
  for (std::size_t i = 1; i < s.low.size(); ++i)
    s.low[i] = s.low[i & (i - 1)] ^ rows[std::countr_zero(i)];
  for (std::size_t i = 1; i < s.high.size(); ++i)
    s.high[i] = s.high[i & (i - 1)] ^ rows[half + std::countr_zero(i)];
  for (std::size_t j = 0; j < s.high.size(); ++j) {
    const Word h = s.high[j];
    for (std::size_t i = 0; i < s.low.size(); ++i) {
      const Word w = h ^ s.low[i];
      const int wt = Weight(w);
      if (wt <= cap) s.by_weight[static_cast<std::size_t>(wt)].push_back(w);
    }
  }
  s.by_weight[0].clear();  // the zero word
}

}  // namespace

void AnalyseCode(const CodeRecord& record, AnalysisScratch& s, CodeFacts& facts) {
  facts = CodeFacts{};
  const int k = record.k;
  const int n = record.n;
  if (n != 2 * k) {
    facts.failure = "length " + std::to_string(n) + " is not twice the dimension " +
                    std::to_string(k);
    return;
  }
  std::array<Word, kMaxDimension> reduced = record.rows;
  if (ReduceRows(reduced.data(), k, n) != k) {
    facts.failure = "the rows are linearly dependent";
    return;
  }
  for (int i = 0; i < k; ++i)
    for (int j = i; j < k; ++j)
      if (Weight(record.rows[i] & record.rows[j]) % 2 != 0) {
        facts.failure = i == j ? "row " + std::to_string(i + 1) + " has odd weight"
                               : "rows " + std::to_string(i + 1) + " and " +
                                     std::to_string(j + 1) + " are not orthogonal";
        return;
      }
  // Self-orthogonal of dimension n/2: self-dual.  It is doubly even exactly
  // when a basis is (the weight of a sum of two orthogonal doubly-even words
  // is divisible by 4).
  facts.type = 2;
  for (int i = 0; i < k; ++i)
    if (Weight(record.rows[i]) % 4 != 0) facts.type = 1;

  // Words of weight <= 8 first: they give A2..A8 and, for most codes, the
  // minimum distance and a spanning set.  When they do not span (a code with
  // few low-weight words, or one whose low-weight words lie in a proper
  // subcode, as for many codes of minimum distance 8), a second walk files
  // the words of weight <= 12, and only when those do not span either a
  // third files every word.  Filing all 2^k words where a few thousand
  // suffice was most of the time of a [40,20,8] code.
  constexpr int kFirstCap = 8;
  constexpr int kSecondCap = 12;
  int cap = kFirstCap;
  for (;;) {
    if (cap < n)
      CollectLowWords(reduced.data(), k, cap, s);
    else
      CollectWords(record.rows.data(), k, cap, s);
    std::array<Word, kMaxDimension> span{};
    int rank = 0;
    facts.spanning_weight = 0;
    facts.min_distance = 0;
    for (int w = 1; w <= cap && facts.spanning_weight == 0; ++w) {
      const auto& bucket = s.by_weight[static_cast<std::size_t>(w)];
      if (!bucket.empty() && facts.min_distance == 0) facts.min_distance = w;
      for (std::size_t i = 0; i < bucket.size() && rank < k; ++i) {
        span[static_cast<std::size_t>(rank)] = bucket[i];
        rank = ReduceRows(span.data(), rank + 1, n);
      }
      if (rank == k) facts.spanning_weight = w;
    }
    if (facts.spanning_weight != 0 || cap >= n) break;
    cap = cap < kSecondCap ? kSecondCap : n;
  }
  for (int w = 2; w <= 8; w += 2)
    facts.weights[static_cast<std::size_t>(w / 2 - 1)] =
        w <= n ? static_cast<long long>(s.by_weight[static_cast<std::size_t>(w)].size()) : 0;

  // The graph: coordinates 0..n-1, then one vertex per word.
  int m = 0;
  std::size_t incidences = 0;
  for (int w = 1; w <= facts.spanning_weight; ++w) {
    m += static_cast<int>(s.by_weight[static_cast<std::size_t>(w)].size());
    incidences += s.by_weight[static_cast<std::size_t>(w)].size() * static_cast<std::size_t>(w);
  }
  facts.spanning_words = m;
  const int nv = n + m;
  s.v.assign(static_cast<std::size_t>(nv), 0);
  s.d.assign(static_cast<std::size_t>(nv), 0);
  s.e.assign(2 * incidences, 0);
  s.lab.resize(static_cast<std::size_t>(nv));
  s.ptn.resize(static_cast<std::size_t>(nv));
  s.orbits.resize(static_cast<std::size_t>(nv));
  // Degrees, then offsets: coordinate lists first, then the word lists.
  for (int w = 1; w <= facts.spanning_weight; ++w)
    for (Word word : s.by_weight[static_cast<std::size_t>(w)])
      for (int c = 0; c < n; ++c)
        if (word >> (n - 1 - c) & 1) ++s.d[static_cast<std::size_t>(c)];
  std::size_t offset = 0;
  for (int c = 0; c < n; ++c) {
    s.v[static_cast<std::size_t>(c)] = offset;
    offset += static_cast<std::size_t>(s.d[static_cast<std::size_t>(c)]);
  }
  std::vector<int>& fill = s.orbits;  // as a cursor per coordinate, for now
  for (int c = 0; c < n; ++c) fill[static_cast<std::size_t>(c)] = 0;
  int vertex = n;
  for (int w = 1; w <= facts.spanning_weight; ++w)
    for (Word word : s.by_weight[static_cast<std::size_t>(w)]) {
      const std::size_t wv = static_cast<std::size_t>(vertex);
      s.v[wv] = offset;
      s.d[wv] = w;
      for (int c = 0; c < n; ++c)
        if (word >> (n - 1 - c) & 1) {
          const std::size_t cv = static_cast<std::size_t>(c);
          s.e[offset++] = c;
          s.e[s.v[cv] + static_cast<std::size_t>(fill[cv]++)] = vertex;
        }
      ++vertex;
    }
  sparsegraph g;
  SG_INIT(g);
  g.nv = nv;
  g.nde = 2 * incidences;
  g.v = s.v.data();
  g.d = s.d.data();
  g.e = s.e.data();
  g.vlen = g.dlen = static_cast<std::size_t>(nv);
  g.elen = 2 * incidences;
  for (int i = 0; i < nv; ++i) {
    s.lab[static_cast<std::size_t>(i)] = i;
    s.ptn[static_cast<std::size_t>(i)] = 1;
  }
  s.ptn[static_cast<std::size_t>(n - 1)] = 0;
  s.ptn[static_cast<std::size_t>(nv - 1)] = 0;

  DEFAULTOPTIONS_SPARSEGRAPH(options);
  options.getcanon = TRUE;
  options.tc_level = 0;  // first non-trivial cell: cheaper here than the smart choice
  options.defaultptn = FALSE;
  options.userlevelproc = OnLevel;
  options.userautomproc = OnAutomorphism;
  statsblk stats;
  s.basis = reduced.data();
  s.k = k;
  s.n = n;
  s.order = ExactFromSmall(1);
  s.order_overflow = false;
  s.generator_outside = false;
  s.generators = 0;
  current = &s;
  sparsenauty(&g, s.lab.data(), s.ptn.data(), s.orbits.data(), &options, &stats,
              &s.canonical);
  current = nullptr;
  if (stats.errstatus != 0) {
    facts.failure = "nauty failed (status " + std::to_string(stats.errstatus) + ")";
    return;
  }
  if (s.order_overflow || s.generator_outside) {
    facts.failure = s.order_overflow ? "group order beyond 256 bits"
                                     : "nauty reported a permutation that is not an automorphism";
    return;
  }
  const double exact = ExactAsDouble(s.order);
  const double reported = stats.grpsize1 * std::pow(10.0, stats.grpsize2);
  if (std::fabs(exact - reported) > 1e-9 * exact) {
    facts.failure = "the exact group order " + ExactText(s.order) +
                    " disagrees with nauty's estimate";
    return;
  }
  facts.aut_order = s.order;
  // n!/|Aut C| (exact: Aut C is a subgroup of the symmetric group), divided
  // here on the analysing thread, not by whoever sums the masses.
  if (!DivideExact(ExactFactorial(n), facts.aut_order, facts.class_size)) {
    facts.failure = "|Aut| " + ExactText(facts.aut_order) + " does not divide " +
                    std::to_string(n) + "!";
    return;
  }

  // The canonical code: canonical coordinate i is the old coordinate lab[i].
  for (int i = 0; i < k; ++i) {
    Word out = 0;
    for (int c = 0; c < n; ++c) {
      const int from = s.lab[static_cast<std::size_t>(c)];
      if (from < 0 || from >= n) {
        facts.failure = "nauty's labelling mixed coordinates and words";
        return;
      }
      if (reduced[static_cast<std::size_t>(i)] >> (n - 1 - from) & 1)
        out |= Word{1} << (n - 1 - c);
    }
    facts.certificate[static_cast<std::size_t>(i)] = out;
  }
  ReduceRows(facts.certificate.data(), k, n);
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ static_cast<std::uint64_t>(n);
  for (int i = 0; i < k; ++i) {
    h ^= facts.certificate[static_cast<std::size_t>(i)];
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
  }
  facts.hash = h;
}

}  // namespace sdcodes
