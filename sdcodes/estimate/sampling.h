// Stratified samples of a list of codes.
//
// The yield of an input code is very uneven: a code with words of weight 2
// (d = 2) and a small group can give a hundred times the children of a
// typical code, and n!/|Aut C| (the code's share of the mass) varies over
// twenty powers of ten.  What a record tells before anything runs - the
// number of words of weight 2 and the order of the group - therefore makes
// the strata; a stratum with many codes is also cut into blocks along the
// list, since the cost of a code drifts along a list written by a run.
// Within a stratum the sample is simple random without replacement, drawn
// from a generator seeded by the user, so that a seed gives the same
// sample on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdcodes/lists/code_list.h"

namespace sdcodes::estimate {

// SplitMix64: small, fast, the same sequence everywhere (the standard
// library's distributions are not).
struct Random {
  std::uint64_t state = 0;
};
Random SeededRandom(std::uint64_t seed, std::uint64_t stream);
std::uint64_t NextRandom(Random& random);
// Uniform in 0 .. bound-1 (bound >= 1), without modulo bias.
std::uint64_t RandomBelow(Random& random, std::uint64_t bound);

// What the record tells of a code before it runs.
struct StratumKey {
  int weight2_class = 0;  // A2: 0, 1, 2, 3, or 4 for 4 and more
  int aut_decade = 0;     // floor(log10 |Aut C|), the last ones pooled
  int block = 0;          // position along the list
  bool operator<(const StratumKey& other) const;
};
constexpr int kWeight2Classes = 5;
constexpr int kLastAutDecade = 12;

int Weight2Class(long long a2);
int AutDecade(const std::string& aut_order);

struct Stratum {
  StratumKey key;
  std::vector<int> members;  // indices into the list, in list order
};

// The strata of the codes `members` (indices of records), at most
// planned_sample / kCodesPerStratum of them (neighbours are merged).  A
// stratum whose share of a sample of planned_sample codes is at least
// 2 * kBlockSample is cut into up to max_blocks blocks of consecutive codes.
constexpr int kBlockSample = 6;
constexpr int kCodesPerStratum = 6;
// Strata this small are taken whole.
constexpr int kWholeStratum = 4;
std::vector<Stratum> BuildStrata(const std::vector<CodeRecord>& records,
                                 const std::vector<int>& members, int planned_sample,
                                 int max_blocks);

// Sample sizes per stratum, adding up to about `total`: in proportion to
// weight[h] (for example the size times the spread per square root of the
// cost: Neyman's allocation with costs), but no stratum more than its size
// and none less than min(2, size) (two, so that its spread can be
// estimated) or than floor[h] when given.
std::vector<int> Allocate(const std::vector<int>& sizes, const std::vector<double>& weight,
                          int total, const std::vector<int>& floor);

// count distinct elements of `from`, drawn uniformly without replacement
// (all of them when count >= from.size()), in their order in `from`.
std::vector<int> DrawWithoutReplacement(const std::vector<int>& from, int count,
                                        Random& random);

}  // namespace sdcodes::estimate
