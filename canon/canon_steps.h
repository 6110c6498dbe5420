// The individual steps of the canonical-labelling engine: partition
// refinement of the word/coordinate incidence structure and the search-tree
// steps built on it.  CanonicalSearch (canon.h) is the only entry point the
// rest of the system needs; the steps are declared here so that the tests can
// drive them one by one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "canon/canon.h"
#include "canon/canon_state.h"

namespace sdcodes {

// Deepest level the search may reach and the size of the generator table.
inline constexpr int kSearchLevelLimit = 50;
inline constexpr int kGeneratorLimit = kMaxGenerators;

// ---------------------------------------------------------------------------
// Partition refinement.

// Copies the rows of incidence, their coordinates 1..length only, into
// s.incidence_bits; s.incidence then points to incidence.  Every refinement
// and leaf comparison reads the incidence through these masks;
// CanonicalSearch calls this first.
void LoadIncidenceBits(CanonState& s, const WordIncidence& incidence);

// Splits every row cell of r by the column cell c of p (stable counting sort
// by the number of 1s in c; hash factor 3 modulo 11).
void RefineRowsByColumnCell(CanonState& s, RowPartition& r,
                            const ColumnPartition& p, int c);
void RefineRowsByColumns(CanonState& s, RowPartition& r,
                         const ColumnPartition& p);
void RefineColumnsByRows(CanonState& s, ColumnPartition& p,
                         const RowPartition& r);
// How a refinement starts: from scratch (every column cell a splitter), or
// after an individualisation, with s.active_column_cells holding the new
// singleton.
enum class RefineMode { kFromScratch, kAfterIndividualisation };
void Refine(CanonState& s, RefineMode mode, RowPartition& r, ColumnPartition& p);

// ---------------------------------------------------------------------------
// Search-tree steps.

void SelectTargetCell(CanonState& s, ColumnPartition& p);
// SelectTargetCell on p, then the target cell's elements, in partition
// order, become the candidate list of level d.
void ListTargetCell(CanonState& s, ColumnPartition& p, int d);
int IndividualizeFirst(CanonState& s, const ColumnPartition& source,
                       ColumnPartition& destination);
void IndividualizeElement(CanonState& s, const ColumnPartition& source,
                          ColumnPartition& destination, int a);
int LevelInvariant(CanonState& s, int d, const SearchPath& path);
// LevelInvariant at a node of the search (the partitions of level d are a
// refinement's, path[1..d-1] individualised, path[d] in the target cell
// SelectTargetCell chose), computed from one row of every row cell.
int NodeInvariant(CanonState& s, int d, const SearchPath& path);
// Whether the node at level k of path can still lead to a leaf equal to the
// first or the best one, or to a better one (from its level invariant; the
// refinement hash after the refinement).
bool NodeTest(CanonState& s, int k, const SearchPath& path);
bool RefinementTest(CanonState& s);
void ResetBestFlags(CanonState& s);

// Relabelled rows of a leaf: word i has the bit 63 - j set when the row at
// position i meets the column at position j.  Row-major comparison of two
// leaf matrices (1 above 0) is then the numeric comparison of these words.
void LeafWords(CanonState& s, const RowPartition& rows,
               const ColumnPartition& columns, std::uint64_t* words);
// How the current leaf compares with the reference (LeafOrder, canon.h);
// kSame: leaf_map then maps the current leaf onto the reference.
LeafOrder CompareLeaves(CanonState& s, const RowPartition& current_rows,
                  const ColumnPartition& current_columns,
                  const RowPartition& reference_rows,
                  const ColumnPartition& reference_columns);
// The same against a reference leaf whose words LeafWords has computed.
LeafOrder CompareLeafWithWords(CanonState& s, const RowPartition& current_rows,
                         const ColumnPartition& current_columns,
                         const std::uint64_t* reference_words,
                         const ColumnPartition& reference_columns);

void OrbitCellIndex(CanonState& s);
// True when leaf_map joined orbits.
bool MergeOrbits(CanonState& s);
// The coordinates 1..n a generator (a permutation of 1..n) moves, as a mask
// (bit x for coordinate x), and these masks for generators
// 1..aut_generator_count.  The search keeps them in s.generator_support as it
// stores generators; the orbit steps below without a support argument
// compute them from the generator table.
Word GeneratorSupport(const std::int32_t* generator, int n);
void GeneratorSupports(const CanonState& s, Word* support);
void StabilizerOrbitReps(CanonState& s, const SearchPath& path);
// Keeps, in the candidate list of level d, the smallest candidate of every
// orbit of the generators fixing the path prefix (s.stabilizer_rep is not
// kept up to date by these two).
void KeepOrbitReps(CanonState& s, const SearchPath& path, int level);
// The same with the generators 1..generator_count only (the group found when
// the node was reached; the search applies the filter later, see
// canonical_search.cpp).
void KeepOrbitRepsOf(CanonState& s, const SearchPath& path, int level,
                     const Word* support, int generator_count);
int FirstDifference(CanonState& s, const SearchPath& a, int m,
                    const SearchPath& b);
// Refines level 1 into the root partition (unless root_refined: it holds it
// already) and follows the first path.  Returns false when the first path
// reaches level_limit (search_ok = 0, search_failure = 0).
bool FirstPath(CanonState& s, SearchPath& path, int& level, int level_limit,
               bool root_refined);

// CanonicalSearch with other limits for the level and the generator table
// (the failure paths cannot be reached with the real limits and length 42).
CanonResult CanonicalSearchWithLimits(const WordIncidence& incidence,
                                      CanonState& s,
                                      std::uint64_t& canonical_forms,
                                      std::FILE* log_file, int level_limit,
                                      int generator_limit);

inline bool IsDiscrete(const ColumnPartition& p) {
  return p.cell_count == p.element_count;
}

}  // namespace sdcodes
