// Canonical form, automorphism generators and exact group order of the
// incidence structure in word_incidence.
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
#include "canon/canon_steps.h"
#include "large/large.h"
#include "run/console.h"
#include "state/config.h"

namespace {

inline ColumnPartition& ColumnLevel(GeneratorState& s, int d) {
  return s.canon.column_partition_stack[d];
}
inline RowPartition& RowLevel(GeneratorState& s, int d) {
  return s.canon.row_partition_stack[d];
}

void SetOne(Large& a) {
  if (a.digits != nullptr) FreeLarge(a);
  StrToNum(a, "1");
}

void ReleaseCounters(GeneratorState& s) {
  if (s.canon.orbit_length.digits != nullptr) FreeLarge(s.canon.orbit_length);
  if (s.canon.group_order.digits != nullptr) FreeLarge(s.canon.group_order);
}

void CopyRecord(const PathRecord& from, PathRecord& to) {
  const int d = from.depth;
  for (int i = 1; i <= d && i < kLevels; ++i) {
    to.invariant[i] = from.invariant[i];
    to.hash[i] = from.hash[i];
  }
  to.depth = d;
}

void UpdateLabelling(GeneratorState& s) {
  const int n = s.canon.best_leaf_columns.v[kColElementCount];
  for (int p = 1; p <= n; ++p)
    s.canon.canonical_labelling[p] = s.canon.best_leaf_columns.v[kColElements + p];
}

// Stores leaf_map as the next generator; a full table is reported and the
// generator dropped (the orbits found stay valid).
void StoreGenerator(GeneratorState& s, int generator_limit) {
  if (s.canon.aut_generator_count >= generator_limit) {
    s.canon.search_ok = 0;
    s.canon.search_failure = 1;
    ReportDiagnostic(s, "ERROR AUT\n", 0,
                     kDistance4 ? "ERROR AUT \n" : "ERROR AUT \n\n");
    return;
  }
  const int n = s.search.word_incidence.length;
  s.canon.aut_generator_count += 1;
  std::int32_t* gen = s.canon.aut_generators[s.canon.aut_generator_count];
  for (int c = 1; c <= n; ++c) gen[c] = s.canon.leaf_map[c];
}

void NewBestLeaf(GeneratorState& s, int level) {
  CopyColumnPartition(ColumnLevel(s, level), s.canon.best_leaf_columns);
  CopyRowPartition(RowLevel(s, level), s.canon.best_leaf_rows);
  LeafWords(s, s.canon.best_leaf_rows, s.canon.best_leaf_columns, s.canon.best_leaf_words);
  UpdateLabelling(s);
  s.canon.search_path[51] = level - 1;
  std::memcpy(s.canon.best_path, s.canon.search_path, sizeof s.canon.best_path);
  CopyRecord(s.canon.current_record, s.canon.best_record);
  ResetBestFlags(s);
}

// Leaf at level k: comparison with the best and with the first leaf.
// Returns the level the search goes on from.
int ProcessLeaf(GeneratorState& s, int k, int g, int generator_limit) {
  std::int32_t* path = s.canon.search_path;
  const int leaf = k;
  ColumnPartition& columns = ColumnLevel(s, leaf);
  RowPartition& rows = RowLevel(s, leaf);
  bool became_best = false;
  const int r = CompareLeafWithWords(s, rows, columns, s.canon.best_leaf_words,
                                     s.canon.best_leaf_columns);
  if (r == 0) {
    if (MergeOrbits(s) == 1) {
      StoreGenerator(s, generator_limit);
      if (s.canon.orbit_rep[path[g]] == 0) k = g;
      if (s.canon.orbit_of[s.canon.first_path[g]] == s.canon.orbit_of[path[g]])
        IncrementLarge(s.canon.orbit_length);
    }
    if (k != g) k = FirstDifference(s, path, leaf - 1, s.canon.best_path);
  } else if (r == 1 && s.canon.equal_best_now == 1) {
    if (s.canon.best_record.depth == s.canon.current_record.depth) {
      became_best = true;
    } else {
      ReportDiagnostic(s, "ERROR Faund", 0,
                       kDistance4 ? "ERROR Faund \n" : "ERROR Faund");
    }
  }
  if (!became_best && s.canon.compare_best_now == 1) became_best = true;
  if (became_best) NewBestLeaf(s, leaf);
  const int r2 = CompareLeafWithWords(s, rows, columns, s.canon.first_leaf_words,
                                      s.canon.first_leaf_columns);
  if (r2 == 0) {
    if (MergeOrbits(s) == 1) {
      StoreGenerator(s, generator_limit);
      IncrementLarge(s.canon.orbit_length);
    }
    k = g;
  }
  return k;
}

}  // namespace

void CanonicalSearch(GeneratorState& s) {
  CanonicalSearchWithLimits(s, kSearchLevelLimit, kGeneratorLimit);
}

void CanonicalSearchWithLimits(GeneratorState& s, int level_limit,
                               int generator_limit) {
  if (level_limit > kSearchLevelLimit) level_limit = kSearchLevelLimit;
  if (generator_limit > kGeneratorLimit) generator_limit = kGeneratorLimit;
  s.canonical_forms += 1;
  s.canon.search_ok = 1;
  SetOne(s.canon.orbit_length);
  SetOne(s.canon.group_order);
  const int n = s.search.word_incidence.length;
  const int rows = s.search.word_incidence.count;
  LoadIncidenceBits(s);
  InitUnitPartitions(ColumnLevel(s, 1), RowLevel(s, 1), rows, n);

  // Orbits start discrete.
  {
    std::int32_t* v = s.canon.orbit_partition.v;
    for (int c = 1; c <= n; ++c) {
      v[kColElements + c] = c;
      v[kColCellStart + c] = c;
      v[kColCellSize + c] = 1;
      s.canon.orbit_of[c] = c;
      s.canon.orbit_rep[c] = 1;
    }
    v[kColElementCount] = n;
    v[kColCellCount] = n;
  }
  // Cleared before the first path, so that a search that fails there does
  // not leave the previous code's generators behind.
  s.canon.aut_generator_count = 0;

  std::int32_t* path = s.canon.search_path;
  int level = 1;
  const bool first_ok = FirstPath(s, path, level, level_limit);
  // The leaf reached is the first and best leaf so far.  After a failure the
  // deepest partition built takes its place, so that the labelling is still
  // a permutation of this code's coordinates.
  const int leaf_level = first_ok ? s.canon.current_record.depth + 1 : level;
  CopyColumnPartition(ColumnLevel(s, leaf_level), s.canon.best_leaf_columns);
  CopyRowPartition(RowLevel(s, leaf_level), s.canon.best_leaf_rows);
  UpdateLabelling(s);
  if (!first_ok) {
    ReleaseCounters(s);
    return;
  }
  const int depth = s.canon.current_record.depth;
  CopyRecord(s.canon.current_record, s.canon.first_record);
  CopyRecord(s.canon.current_record, s.canon.best_record);
  for (int i = 1; i <= depth; ++i) {
    s.canon.equal_best[i] = 1;
    s.canon.equal_first[i] = 1;
    s.canon.compare_best[i] = 0;
  }
  std::memcpy(s.canon.first_path, path, sizeof s.canon.first_path);
  std::memcpy(s.canon.best_path, path, sizeof s.canon.best_path);
  CopyColumnPartition(ColumnLevel(s, depth + 1), s.canon.first_leaf_columns);
  CopyRowPartition(RowLevel(s, depth + 1), s.canon.first_leaf_rows);
  LeafWords(s, s.canon.first_leaf_rows, s.canon.first_leaf_columns, s.canon.first_leaf_words);
  std::memcpy(s.canon.best_leaf_words + 1, s.canon.first_leaf_words + 1,
              sizeof(Word) * static_cast<std::size_t>(rows));

  int k = depth;
  int g = depth;
  for (int i = 1; i <= depth; ++i) s.canon.tried_count[i] = 1;

  while (k != 0) {
    // Next candidate at level k, in increasing coordinate order.
    int next = 0;
    if (s.canon.tried_count[k] < s.canon.target_counts[k]) {
      const std::int32_t* list = s.canon.target_lists[k];
      const int count = s.canon.target_counts[k];
      const int current = path[k];
      for (int i = 0; i < count; ++i)
        if (list[i] > current && (next == 0 || list[i] < next)) next = list[i];
      s.canon.tried_count[k] += 1;
    }
    if (next == 0) {  // level exhausted
      k = k - 1;
      if (k < g) {
        g = k;
        MultiplyLarge(s.canon.group_order, s.canon.orbit_length);
        SetOne(s.canon.orbit_length);
      }
      continue;
    }
    path[k] = next;
    path[51] = k;
    if (k == g) {
      if (s.canon.orbit_of[s.canon.first_path[g]] == s.canon.orbit_of[path[g]])
        IncrementLarge(s.canon.orbit_length);
      if (s.canon.orbit_rep[path[g]] == 0) continue;
    }
    if (NodeTest(s, k, path) == 0) continue;

    k = k + 1;
    if (k >= level_limit) {
      s.canon.search_ok = 0;
      s.canon.search_failure = 3;
      ReleaseCounters(s);
      return;
    }
    s.canon.target_counts[k] = 0;
    path[k] = 0;
    s.canon.tried_count[k] = 0;
    CopyRowPartition(RowLevel(s, k - 1), RowLevel(s, k));
    IndividualizeElement(s, ColumnLevel(s, k - 1), ColumnLevel(s, k), path[k - 1]);
    Refine(s, 1, RowLevel(s, k), ColumnLevel(s, k));
    s.canon.current_record.hash[k - 1] = s.canon.refinement_hash;

    if (RefinementTest(s) == 0) {
      k = k - 1;
      continue;
    }
    ColumnPartition& here = ColumnLevel(s, k);
    if (!IsDiscrete(here)) {
      ListTargetCell(s, here, k);
      if (k > g) KeepOrbitReps(s, path, k);
      continue;
    }
    k = ProcessLeaf(s, k, g, generator_limit);
  }

  SetLarge(s.canon.aut_order, s.canon.group_order);
  ReleaseCounters(s);
}
