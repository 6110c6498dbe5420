// Canonical form, automorphism generators and exact group order of the
// incidence structure handed to CanonicalSearch.
//
// A depth-first individualise-and-refine search.  The first path always
// individualises the first element of the first largest column cell.  The
// search then returns up that path level by level and tries the other
// candidates of each target cell:
// - a node is kept only while its value sequence (level invariants and
//   refinement hashes) is greater than the best path's, or equal to the
//   first or to the best path's;
// - every leaf is compared with the best leaf (a greater matrix with equal
//   values, or greater values, makes it the new best: the canonical leaf is
//   the greatest) and with the first leaf; an equal matrix is an
//   automorphism, and the search jumps back to the level where it matters;
// - at the first-path level g being finished, only orbit representatives of
//   the automorphisms found are explored, and below g only representatives
//   of the stabiliser of the path prefix.
// The orbit of the first-path coordinate at level g under the stabiliser of
// the levels above is counted as the candidates are met; the product of
// these orbit lengths is the group order (orbit-stabiliser theorem along the
// first path).
#include <cstdio>
#include <cstring>

#include "canon/canon.h"
#include "canon/canon_checks.h"
#include "canon/canon_steps.h"
#include "large/large.h"
#include "state/checks.h"
#include "state/diagnostics.h"

namespace sdcodes {

namespace {

// The group order starts at 1 for every search.
void StartOrder(CanonState& s) {
  s.orbit_length = 1;
  s.group_order.digits[0] = 1;
  s.group_order.length = 1;
}

// group_order *= orbit_length (exact, schoolbook by a small factor), and
// the next level's orbit count starts at 1.
void FinishLevel(CanonState& s) {
  OrderProduct& p = s.group_order;
  const int factor = s.orbit_length;
  int carry = 0;
  for (int i = 0; i < p.length; ++i) {
    const int d = p.digits[i] * factor + carry;
    p.digits[i] = static_cast<std::uint8_t>(d % 10);
    carry = d / 10;
  }
  while (carry != 0 && p.length < kOrderDigits) {
    p.digits[p.length++] = static_cast<std::uint8_t>(carry % 10);
    carry /= 10;
  }
  s.orbit_length = 1;
}

// aut_order = group_order, without allocating once aut_order has room.
void StoreOrder(CanonState& s) {
  std::uint8_t digits[kOrderDigits];
  const int n = s.group_order.length;
  for (int i = 0; i < n; ++i) digits[i] = s.group_order.digits[n - 1 - i];
  SetLargeDigits(s.aut_order, digits, n);
}

void CopyRecord(const PathRecord& from, PathRecord& to) {
  const int d = from.depth;
  for (int i = 1; i <= d && i < kLevels; ++i) {
    to.invariant[i] = from.invariant[i];
    to.hash[i] = from.hash[i];
  }
  to.depth = d;
}

void UpdateLabelling(CanonState& s) {
  const int n = s.best_leaf_columns.element_count;
  for (int p = 1; p <= n; ++p)
    s.canonical_labelling[p] = s.best_leaf_columns.elements[p];
}

// Stores leaf_map as the next generator; a full table is reported and the
// generator dropped (the orbits found stay valid).
void StoreGenerator(CanonState& s, int generator_limit) {
  if (s.aut_generator_count >= generator_limit) {
    s.search_ok = 0;
    s.search_failure = SearchFailure::kGeneratorTableFull;
    ReportDiagnostic(s.log_file, "ERROR AUT\n", 0,
                     s.log_texts != nullptr ? s.log_texts->generator_table_full
                                            : "ERROR AUT\n");
    return;
  }
  const int n = s.incidence->length;
  s.aut_generator_count += 1;
  std::int32_t* gen = s.aut_generators[s.aut_generator_count];
  for (int c = 1; c <= n; ++c) gen[c] = s.leaf_map[c];
  s.generator_support[s.aut_generator_count] = GeneratorSupport(gen, n);
  SDCODES_CHECK(IsAutomorphism(s, gen), "a stored generator is an automorphism");
}

void NewBestLeaf(CanonState& s, int level) {
  s.best_is_first = false;
  CopyColumnPartition(ColumnLevel(s, level), s.best_leaf_columns);
  CopyRowPartition(RowLevel(s, level), s.best_leaf_rows);
  LeafWords(s, s.best_leaf_rows, s.best_leaf_columns, s.best_leaf_words);
  UpdateLabelling(s);
  s.search_path.depth = level - 1;
  s.best_path = s.search_path;
  CopyRecord(s.current_record, s.best_record);
  ResetBestFlags(s);
}

// Leaf at level k: comparison with the best and with the first leaf.
// Returns the level the search goes on from.
int ProcessLeaf(CanonState& s, int k, int g, int generator_limit) {
  SearchPath& path = s.search_path;
  const int leaf = k;
  ColumnPartition& columns = ColumnLevel(s, leaf);
  RowPartition& rows = RowLevel(s, leaf);
  bool became_best = false;
  const bool best_was_first = s.best_is_first;
  const LeafOrder r = CompareLeafWithWords(s, rows, columns, s.best_leaf_words,
                                           s.best_leaf_columns);
  if (r == LeafOrder::kSame) {
    if (MergeOrbits(s)) {
      StoreGenerator(s, generator_limit);
      if (s.orbit_rep[path[g]] == 0) k = g;
      if (s.orbit_of[s.first_path[g]] == s.orbit_of[path[g]])
        s.orbit_length += 1;
    }
    if (k != g) k = FirstDifference(s, path, leaf - 1, s.best_path);
  } else if (r == LeafOrder::kGreater && s.equal_best_now) {
    if (s.best_record.depth == s.current_record.depth) {
      became_best = true;
    } else {
      ReportDiagnostic(s.log_file, "ERROR Faund", 0,
                       s.log_texts != nullptr ? s.log_texts->leaf_depth_differs
                                              : "ERROR Faund");
    }
  }
  if (!became_best && s.compare_best_now == 1) became_best = true;
  if (became_best) NewBestLeaf(s, leaf);
  // While the best leaf is still the first one (the same columns and words),
  // comparing with the first leaf repeats the comparison just made: the same
  // result and, for an equal matrix, the same leaf_map.  MergeOrbits has
  // then already closed the orbits under leaf_map, so calling it again
  // would change nothing and return 0, so it is not called.
  const bool same_comparison = best_was_first && !became_best;
  const LeafOrder r2 = same_comparison
                     ? r
                     : CompareLeafWithWords(s, rows, columns,
                                            s.first_leaf_words,
                                            s.first_leaf_columns);
  if (r2 == LeafOrder::kSame) {
    if (!same_comparison && MergeOrbits(s)) {
      StoreGenerator(s, generator_limit);
      s.orbit_length += 1;
    }
    k = g;
  }
  return k;
}

}  // namespace

CanonResult CanonicalSearch(const WordIncidence& incidence, CanonState& s,
                            std::uint64_t& canonical_forms,
                            std::FILE* log_file) {
  return CanonicalSearchWithLimits(incidence, s, canonical_forms, log_file,
                                   kSearchLevelLimit, kGeneratorLimit);
}

CanonResult ResultOf(const CanonState& s) {
  return CanonResult{s.canonical_labelling, s.aut_generators,
                     s.aut_generator_count, &s.aut_order,
                     s.search_ok,           s.search_failure};
}

namespace {

void Search(CanonState& s, int level_limit, int generator_limit,
            bool from_root);

// The checks of a completed search (SDCODES_CHECKS): its orbits, and on
// every kRelabelEvery-th search the canonical form of a random relabelling
// of the incidence, searched in a second state of its own (whose
// diagnostics are discarded), which must be the same.
constexpr std::uint64_t kRelabelEvery = 4;

bool RelabelledSearchAgrees(CanonState& s, int level_limit, int generator_limit) {
  thread_local std::uint64_t searches = 0;
  if (s.search_ok == 0 || searches++ % kRelabelEvery != 0) return true;
  thread_local CanonState* other = new CanonState();
  thread_local WordIncidence* relabelled = new WordIncidence();
  static std::FILE* discard = std::fopen("/dev/null", "w");
  if (discard == nullptr || !PrepareCanon(*other, nullptr, discard)) return true;
  RelabelIncidence(*s.incidence, *relabelled, searches);
  other->log_file = discard;
  other->root_refined = nullptr;
  LoadIncidenceBits(*other, *relabelled);
  Search(*other, level_limit, generator_limit, false);
  return other->search_ok == 0 || SameCanonicalForm(s, *other);
}

void CheckSearch(CanonState& s, int level_limit, int generator_limit) {
  SDCODES_CHECK(OrbitsRespectRootCells(s), "the orbits respect the root cells");
  SDCODES_CHECK(RelabelledSearchAgrees(s, level_limit, generator_limit),
                "a relabelled structure has the same canonical form");
}

}  // namespace

CanonResult CanonicalSearchWithLimits(const WordIncidence& incidence,
                                      CanonState& s,
                                      std::uint64_t& canonical_forms,
                                      std::FILE* log_file, int level_limit,
                                      int generator_limit) {
  if (level_limit > kSearchLevelLimit) level_limit = kSearchLevelLimit;
  if (generator_limit > kGeneratorLimit) generator_limit = kGeneratorLimit;
  canonical_forms += 1;
  s.log_file = log_file;
  s.root_refined = nullptr;
  LoadIncidenceBits(s, incidence);
  Search(s, level_limit, generator_limit, false);
  CheckSearch(s, level_limit, generator_limit);
  return ResultOf(s);
}

CanonResult CanonicalSearchFromRoot(const WordIncidence& incidence,
                                    CanonState& s,
                                    std::uint64_t& canonical_forms,
                                    std::FILE* log_file) {
  if (s.root_refined != &incidence)
    return CanonicalSearch(incidence, s, canonical_forms, log_file);
  // Level 1 holds the refinement of the unit partitions of this incidence,
  // its masks are loaded and the refinement's working form is that of level
  // 1: exactly the state the search reaches after its own first refinement.
  canonical_forms += 1;
  s.log_file = log_file;
  s.root_refined = nullptr;
  Search(s, kSearchLevelLimit, kGeneratorLimit, true);
  CheckSearch(s, kSearchLevelLimit, kGeneratorLimit);
  return ResultOf(s);
}

namespace {

// from_root: level 1 already holds the root partition (see
// CanonicalSearchFromRoot).
void Search(CanonState& s, int level_limit, int generator_limit,
            bool from_root) {
  s.search_ok = 1;
  StartOrder(s);
  const int n = s.incidence->length;
  const int rows = s.incidence->count;
  if (!from_root) InitUnitPartitions(ColumnLevel(s, 1), RowLevel(s, 1), rows, n);

  // Orbits start discrete.
  {
    ColumnPartition& v = s.orbit_partition;
    for (int c = 1; c <= n; ++c) {
      v.elements[c] = c;
      v.cell_start[c] = c;
      v.cell_size[c] = 1;
      s.orbit_of[c] = c;
      s.orbit_rep[c] = 1;
    }
    v.element_count = n;
    v.cell_count = n;
  }
  // Cleared before the first path, so that a search that fails there does
  // not leave the previous code's generators behind.
  s.aut_generator_count = 0;

  SearchPath& path = s.search_path;
  int level = 1;
  const bool first_ok = FirstPath(s, path, level, level_limit, from_root);
  // The leaf reached is the first and best leaf so far.  After a failure the
  // deepest partition built takes its place, so that the labelling is still
  // a permutation of this code's coordinates.
  const int leaf_level = first_ok ? s.current_record.depth + 1 : level;
  CopyColumnPartition(ColumnLevel(s, leaf_level), s.best_leaf_columns);
  CopyRowPartition(RowLevel(s, leaf_level), s.best_leaf_rows);
  UpdateLabelling(s);
  if (!first_ok) {
    return;
  }
  const int depth = s.current_record.depth;
  CopyRecord(s.current_record, s.first_record);
  CopyRecord(s.current_record, s.best_record);
  for (int i = 1; i <= depth; ++i) {
    s.equal_best[i] = true;
    s.equal_first[i] = true;
    s.compare_best[i] = 0;
  }
  s.first_path = path;
  s.best_path = path;
  // A discrete root partition is the only leaf: no other leaf is compared
  // with it, so the first leaf's copies and words are not needed, and the
  // group is trivial.
  if (depth == 0) {
    StoreOrder(s);
    return;
  }
  CopyColumnPartition(ColumnLevel(s, depth + 1), s.first_leaf_columns);
  CopyRowPartition(RowLevel(s, depth + 1), s.first_leaf_rows);
  LeafWords(s, s.first_leaf_rows, s.first_leaf_columns, s.first_leaf_words);
  std::memcpy(s.best_leaf_words + 1, s.first_leaf_words + 1,
              sizeof(Word) * static_cast<std::size_t>(rows));
  s.best_is_first = true;

  int k = depth;
  int g = depth;
  for (int i = 1; i <= depth; ++i) s.tried_count[i] = 1;
  // The candidates of a node below g are cut down to the orbit
  // representatives of the generators fixing its prefix, generators
  // 1..filter_generators[k] (those found when the node was reached).  The
  // first candidate, the smallest coordinate of the target cell, is the
  // smallest element of its orbit (an automorphism fixing the prefix maps the
  // target cell onto itself), so the cut does not change it; it is made only
  // when the search comes back to the node for a second candidate, with the
  // same generators.  Most nodes below g never see a second candidate: their
  // first leaf is an automorphism and the search jumps back to g.
  // 0: no cut pending.
  std::int32_t filter_generators[kLevels];
  for (int i = 0; i < kLevels; ++i) filter_generators[i] = 0;

  while (k != 0) {
    if (filter_generators[k] != 0 && s.tried_count[k] > 0) {
      path.depth = k - 1;
      KeepOrbitRepsOf(s, path, k, s.generator_support, filter_generators[k] - 1);
      filter_generators[k] = 0;
    }
    // Next candidate at level k, in increasing coordinate order.
    // The candidates form a set of coordinates 1..n (n < 64): the next one
    // is the lowest bit of the candidates' mask above the current one.
    int next = 0;
    if (s.tried_count[k] < s.target_counts[k]) {
      const std::int32_t* list = s.target_lists[k];
      const int count = s.target_counts[k];
      const int current = path[k];
      Word candidates = 0;
      for (int i = 0; i < count; ++i) candidates |= Word{1} << list[i];
      candidates &= ~((Word{2} << current) - 1);
      if (candidates != 0) next = __builtin_ctzll(candidates);
      s.tried_count[k] += 1;
    }
    if (next == 0) {  // level exhausted
      k = k - 1;
      if (k < g) {
        g = k;
        FinishLevel(s);
      }
      continue;
    }
    path[k] = next;
    path.depth = k;
    if (k == g) {
      if (s.orbit_of[s.first_path[g]] == s.orbit_of[path[g]])
        s.orbit_length += 1;
      if (s.orbit_rep[path[g]] == 0) continue;
    }
    if (!NodeTest(s, k, path)) continue;

    k = k + 1;
    if (k >= level_limit) {
      s.search_ok = 0;
      s.search_failure = SearchFailure::kPathTooDeep;
        return;
    }
    s.target_counts[k] = 0;
    filter_generators[k] = 0;
    path[k] = 0;
    s.tried_count[k] = 0;
    CopyRowPartition(RowLevel(s, k - 1), RowLevel(s, k));
    IndividualizeElement(s, ColumnLevel(s, k - 1), ColumnLevel(s, k), path[k - 1]);
    Refine(s, RefineMode::kAfterIndividualisation, RowLevel(s, k), ColumnLevel(s, k));
    SDCODES_CHECK(PartitionIsEquitable(s, RowLevel(s, k), ColumnLevel(s, k)),
                  "the partition is equitable after a refinement");
    s.current_record.hash[k - 1] = s.refinement_hash;

    if (!RefinementTest(s)) {
      k = k - 1;
      continue;
    }
    ColumnPartition& here = ColumnLevel(s, k);
    if (!IsDiscrete(here)) {
      ListTargetCell(s, here, k);
      filter_generators[k] = k > g ? s.aut_generator_count + 1 : 0;
      continue;
    }
    k = ProcessLeaf(s, k, g, generator_limit);
  }

  StoreOrder(s);
}

}  // namespace

}  // namespace sdcodes
