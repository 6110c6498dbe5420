// The sample: the random draws, the allocation, the strata, and what the
// estimate counts of each code (the record's bytes, its type and distance,
// the lists it reads).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "sdcodes/estimate/child_runs.h"
#include "sdcodes/estimate/input_list.h"
#include "sdcodes/estimate/quantities.h"
#include "sdcodes/estimate/sampling.h"
#include "sdcodes/estimate/survey.h"

using namespace sdcodes;
using namespace sdcodes::estimate;

namespace {

std::vector<int> Range(int n) {
  std::vector<int> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

TEST(Draw, DistinctInListOrderAndTheSameForTheSameSeed) {
  const std::vector<int> from = {10, 20, 30, 40, 50, 60, 70};
  Random a = SeededRandom(7, 3), b = SeededRandom(7, 3), c = SeededRandom(8, 3);
  const std::vector<int> x = DrawWithoutReplacement(from, 4, a);
  EXPECT_EQ(x, DrawWithoutReplacement(from, 4, b));
  EXPECT_EQ(std::set<int>(x.begin(), x.end()).size(), 4u);
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  for (int v : x) EXPECT_NE(std::find(from.begin(), from.end(), v), from.end());
  EXPECT_EQ(DrawWithoutReplacement(from, 9, c), from);
}

// Every element of a simple random sample of 2 of 5 is in it with
// probability 2/5; a biased bounded draw (a modulo of a small range, a
// shuffle that favours the start) shows here.
TEST(Draw, EveryCodeEquallyLikely) {
  const std::vector<int> from = Range(5);
  std::vector<int> seen(5, 0);
  Random r = SeededRandom(1, 0);
  const int rounds = 40000;
  for (int i = 0; i < rounds; ++i) {
    for (int v : DrawWithoutReplacement(from, 2, r)) ++seen[v];
  }
  for (int v = 0; v < 5; ++v) EXPECT_NEAR(seen[v] / static_cast<double>(rounds), 0.4, 0.01) << v;
  for (std::uint64_t bound : {1ull, 3ull, 1000003ull}) {
    for (int i = 0; i < 100; ++i) EXPECT_LT(RandomBelow(r, bound), bound);
  }
}

struct AllocateCase {
  const char* name;
  std::vector<int> sizes;
  std::vector<double> weight;
  int total;
  std::vector<int> floor;
  std::vector<int> expected;
};

class AllocateTable : public ::testing::TestWithParam<AllocateCase> {};

TEST_P(AllocateTable, Sizes) {
  const AllocateCase& c = GetParam();
  EXPECT_EQ(Allocate(c.sizes, c.weight, c.total, c.floor), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllocateTable,
    ::testing::Values(
        AllocateCase{"by_weight", {10, 10}, {1, 3}, 8, {}, {2, 6}},
        // The heavy small stratum is taken whole, the rest goes elsewhere.
        AllocateCase{"whole_then_rest", {3, 100}, {100, 1}, 20, {}, {3, 17}},
        AllocateCase{"at_least_two_each", {50, 50, 50}, {1, 0, 0}, 10, {}, {6, 2, 2}},
        AllocateCase{"small_strata_whole", {1, 1, 40}, {0, 0, 1}, 10, {}, {1, 1, 8}},
        AllocateCase{"no_weight_by_size", {10, 30}, {0, 0}, 8, {}, {2, 6}},
        AllocateCase{"floor_kept", {10, 10}, {1, 1}, 7, {5, 0}, {5, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

CodeRecord Record(long long a2, const std::string& aut) {
  CodeRecord r;
  r.k = 2;
  r.n = 4;
  r.aut_order = aut;
  r.weights = {a2, 0, 0, 0};
  return r;
}

TEST(Strata, APartitionOfTheListWithinTheLimit) {
  std::vector<CodeRecord> list;
  for (int i = 0; i < 400; ++i) {
    list.push_back(Record(i % 7 == 0 ? 1 + i % 3 : 0, std::string(1 + i % 9, '3')));
  }
  for (int sample : {12, 60, 400}) {
    const std::vector<Stratum> strata = BuildStrata(list, Range(400), sample, 4);
    std::vector<int> all;
    for (const Stratum& s : strata) {
      EXPECT_FALSE(s.members.empty());
      EXPECT_TRUE(std::is_sorted(s.members.begin(), s.members.end()));
      all.insert(all.end(), s.members.begin(), s.members.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, Range(400)) << sample;
    // Merged to at most sample / kCodesPerStratum, before the blocks
    // along the list cut the largest ones.
    std::set<std::pair<int, int>> keys;
    for (const Stratum& s : strata) keys.insert({s.key.weight2_class, s.key.aut_decade});
    EXPECT_LE(keys.size(), std::max<std::size_t>(1, sample / kCodesPerStratum)) << sample;
  }
  // With room for every key, codes with and without words of weight 2 never share a stratum.
  for (const Stratum& s : BuildStrata(list, Range(400), 400, 1)) {
    std::set<bool> twins;
    for (int i : s.members) twins.insert(list[i].weights[0] > 0);
    EXPECT_EQ(twins.size(), 1u);
  }
}

// The [8,4] extended Hamming code (doubly even, d = 4) and i2^4 (d = 2).
CodeRecord Code(const std::vector<std::string>& rows, std::array<long long, 4> weights,
                const std::string& aut) {
  CodeRecord r;
  r.k = static_cast<int>(rows.size());
  r.n = static_cast<int>(rows[0].size());
  r.serial = "7";
  r.aut_order = aut;
  r.weights = weights;
  for (int i = 0; i < r.k; ++i) r.rows[i] = std::stoull(rows[i], nullptr, 2);
  return r;
}

TEST(Quantities, TypeDistanceBytesAndTally) {
  const CodeRecord e8 = Code({"10000111", "01001011", "00101101", "00011110"}, {0, 14, 0, 1}, "1344");
  const CodeRecord i2 = Code({"11000000", "00110000", "00001100", "00000011"}, {4, 6, 4, 1}, "384");
  EXPECT_EQ(CodeType(e8), 2);
  EXPECT_EQ(CodeType(i2), 1);
  EXPECT_EQ(MinimumDistance(e8.weights), 4);
  EXPECT_EQ(MinimumDistance({0, 0, 0, 0}), 10);
  EXPECT_EQ(DistanceClass(10), kDistanceClasses - 1);
  // The bytes counted are those the programs write for the record.
  for (const CodeRecord& c : {e8, i2}) EXPECT_EQ(MRecordBytes(c), RecordText(c).size());
  EXPECT_EQ(SRecordBytes(e8), std::string("? 0 14 0 1 1344\n").size());
  Tally t{};
  AddTargetCode(t, TargetCode{8, 1344, e8.weights, 2});
  AddTargetCode(t, TargetCode{8, 384, i2.weights, 1});
  EXPECT_EQ(t[kCodes], 2);
  EXPECT_EQ(t[kCodesD2], 1);
  EXPECT_EQ(t[kCodesD4], 1);
  EXPECT_EQ(t[kCodesByClass + 2 * 1 + 1], 1);  // d = 4, type II
  EXPECT_DOUBLE_EQ(t[kMass], 40320.0 / 1344 + 40320.0 / 384);
  EXPECT_DOUBLE_EQ(t[kWeight4SumD4], 14 * 40320.0 / 1344);
  EXPECT_EQ(KnownCodeCount(2), 1);
  EXPECT_EQ(KnownCodeCount(38), 38682183);
  EXPECT_EQ(KnownCodeCount(40), 0);
  // A step lowers the minimum distance by at most 2.
  EXPECT_TRUE(CanReach(4, 2, 8));
  EXPECT_FALSE(CanReach(2, 2, 8));
}

// Two M files one after the other (END between them) are one list.
TEST(InputList, ConcatenatedFilesAreOneList) {
  const std::string path = std::string(testing::TempDir()) + "/estimate_two_files";
  const std::string one = "? 2 4 2 1 8\n1010\n0101\n2 1 0 0 \nEND \n";
  const std::string two = "? 2 4 2 2 8\n1001\n0110\n2 1 0 0 \nEND \n";
  std::ofstream(path) << one << two;
  CodeList list;
  ASSERT_TRUE(ReadInputList(path, list));
  EXPECT_TRUE(list.problems.empty()) << list.problems[0].text;
  ASSERT_EQ(list.records.size(), 2u);
  EXPECT_EQ(list.records[1].serial, "2");
  std::ofstream(path) << one << "? 2 4\n10x0\n";
  CodeList bad;
  ASSERT_TRUE(ReadInputList(path, bad));
  EXPECT_FALSE(bad.problems.empty());
  std::filesystem::remove(path);
  CodeList missing;
  EXPECT_FALSE(ReadInputList(path, missing));
}

}  // namespace
