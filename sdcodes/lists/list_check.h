// Checks over a whole list: every record analysed (on several threads),
// equivalent pairs, the exact mass against the mass formula, the table a
// paper prints, and the verdict.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sdcodes/lists/code_facts.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/exact_int.h"
#include "sdcodes/lists/list_scan.h"

namespace sdcodes {

// Analyses every record of the list on `jobs` threads (0: all cores); with
// progress, a progress line on standard error while it runs.
std::vector<CodeFacts> AnalyseList(const CodeList& list, int jobs, bool progress);

// Pairs (earlier, later) of record indices whose codes are equivalent, among
// the records marked in use, ordered by the later index.  A class met m
// times gives the m-1 pairs of its first record with the others.
std::vector<std::pair<std::size_t, std::size_t>> EquivalentPairs(
    const std::vector<CodeFacts>& facts, const std::vector<bool>& use);

// What a record says about itself that the analysis contradicts (empty when
// it agrees): the weight counts and |Aut| of the record against the facts.
std::string RecordDisagreement(const CodeRecord& record, const CodeFacts& facts);

// The mass formula a list is compared with.
enum class MassTarget {
  kAll,          // some code has words of weight 2: sum n!/|Aut| = N(n)
  kNoWeight2,    // none has, some has d >= 6: sum n!/|Aut| = N>=4(n)
  kWeight4Pairs  // every code has d = 4: sum A4 n!/|Aut| = M4(n)
};

// The right-hand side of the mass formula for length n, exact.
ExactInt MassFormulaValue(MassTarget target, int n);
const char* MassTargetName(MassTarget target);

// N(n) and M(n, w) (w = 2, 4, 6, 8), computed with the core's Large.
ExactInt MassWithoutBinomialExact(int n);
ExactInt MassProductRightExact(int n, int w);

struct MassSums {
  ExactInt all;                     // sum n!/|Aut|
  std::array<ExactInt, 4> weighted; // sum A_w n!/|Aut|, w = 2, 4, 6, 8
  bool overflow = false;
};

// Adds one code; n_factorial = n!.
void AddToMass(MassSums& sums, const ExactInt& n_factorial, const CodeFacts& facts);
// The same with the term n!/|Aut| already divided out.
void AddTermToMass(MassSums& sums, const ExactInt& term, const CodeFacts& facts);

// kFiltered: a valid list of the codes of minimum distance >= D that no
// mass formula can prove complete (check --min-distance D, D >= 6).
enum class Verdict { kComplete, kPartial, kInvalid, kFiltered };

struct CheckSummary {
  int length = 0;
  std::size_t codes = 0;
  std::size_t failed_records = 0;   // not a self-dual code / nauty problem
  std::size_t disagreements = 0;    // weight counts or |Aut| differ
  std::size_t differing_aut = 0;    // of which |Aut| differs
  std::size_t equivalent_pairs = 0;
  std::size_t below_min_distance = 0;  // codes below the claimed minimum distance
  bool mixed_lengths = false;
  MassTarget target = MassTarget::kAll;
  MassSums sums;
  ExactInt target_value;
  Verdict verdict = Verdict::kInvalid;
  bool read_failed = false;   // a file or a temporary file failed: no verdict
  bool spill_failed = false;  // of which a temporary file (a full --tmpdir)
};

// Runs every check of the list and prints the findings, the table and the
// mass comparison to out; ends with the line "verdict: ...".  With
// min_distance D > 0 the list claims to hold the codes of minimum distance
// >= D (sdcodes/lists/min_distance.h): a code below D makes it invalid,
// and the mass formula is the one that counts those codes, if any.
CheckSummary CheckList(const CodeList& list, int jobs, bool progress, std::FILE* out,
                       int min_distance = 0);

// The same for a list of any size, read as it is checked: per code only its
// certificate (packed), hash and place go into an external sort within
// options.memory, spilling runs to options.tmpdir; equal certificates are
// found as neighbours of the merged runs.  The output is the same as
// CheckList's on the same list.  On a read failure (read_failed) error says
// what failed and nothing is printed.
CheckSummary CheckSource(const ListSource& source, const ScanOptions& options, std::FILE* out,
                         std::string& error);

// The mass lines ("mass", the sums, the formula, "mass: ...") for a list of
// codes codes with these sums (out may be null), and the verdict: invalid
// when invalid or the sums exceed the formula, complete when they meet it.
// The formula: N(n) when some code has weight-2 words, N>=4(n) when none has
// and some has d >= 6, M4(n) for the weight-4 sum otherwise.
// With min_distance D > 0 the list claims the codes of minimum distance >= D:
// the formula is the one that counts those codes (sdcodes/lists/
// min_distance.h), and where none does a valid list is kFiltered.
Verdict MassVerdict(const MassSums& sums, std::size_t codes, bool weight2, bool distance6,
                    int length, bool invalid, std::FILE* out, MassTarget* target,
                    ExactInt* target_value, int min_distance = 0);

// The top bits of a hash (the test hook of ScanOptions::hash_bits).
std::uint64_t CutHash(std::uint64_t hash, int bits);

const char* VerdictText(Verdict v);

}  // namespace sdcodes
