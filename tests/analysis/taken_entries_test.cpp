// The scans of the codeword walk (the AVX2 forms where the processor has
// them, and the plain loops) against a direct reading of their definition.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "analysis/taken_entries.h"

using namespace sdcodes;

namespace {

bool TakenByDefinition(std::uint32_t taken_ones, std::uint32_t x) {
  const int c = __builtin_popcount(x);
  return c < 32 && (taken_ones >> c & 1) != 0;
}

// Counted parts of a few random shapes: sparse, dense, and words with 31
// and 32 ones against the prefix (the count 32 is never taken, 31 is).
std::uint32_t RandomPart(std::mt19937& rng, std::uint32_t prefix) {
  switch (rng() % 5) {
    case 0: return rng() & rng() & rng();
    case 1: return rng() | rng();
    case 2: return ~prefix;                         // 32 ones
    case 3: return ~prefix ^ (1u << (rng() % 32));  // 31 ones
    default: return rng();
  }
}

// Sets of taken counts: none, all (count 32 still refused), a window, a
// single count, or random.
std::uint32_t RandomTakenOnes(std::mt19937& rng) {
  switch (rng() % 5) {
    case 0: return 0;
    case 1: return ~0u;
    case 2: {
      const int lo = static_cast<int>(rng() % 32);
      const int hi = lo + static_cast<int>(rng() % (32 - lo));
      const std::uint64_t up_to_hi = (std::uint64_t{2} << hi) - 1;
      return static_cast<std::uint32_t>(up_to_hi & ~((std::uint64_t{1} << lo) - 1));
    }
    case 3: return 1u << (rng() % 32);
    default: return rng();
  }
}

// Every begin and end of tables up to three blocks and a half, against the
// definition: the indices in order, nothing else.
TEST(TakenEntries, EveryRangeMatchesTheDefinition) {
  std::mt19937 rng(17);
  for (int trial = 0; trial < 60; ++trial) {
    const std::uint32_t prefix = rng();
    const int size = 28;
    std::vector<std::uint32_t> counted(size + kTakenEntriesBlock, 0);
    std::vector<std::uint32_t> taken_ones(size + kTakenEntriesBlock, 0);
    for (int i = 0; i < size; ++i) {
      counted[i] = RandomPart(rng, prefix);
      taken_ones[i] = RandomTakenOnes(rng);
    }
    for (int begin = 0; begin <= size; ++begin)
      for (int end = begin; end <= size; ++end) {
        std::vector<std::int16_t> expect;
        for (int i = begin; i < end; ++i)
          if (TakenByDefinition(taken_ones[i], prefix ^ counted[i]))
            expect.push_back(static_cast<std::int16_t>(i));
        // The padding past end is read as never taken.
        std::vector<std::uint32_t> padded_taken(taken_ones);
        for (int i = end; i < size + kTakenEntriesBlock; ++i) padded_taken[i] = 0;
        std::vector<std::int16_t> wide(end - begin + kTakenEntriesBlock, -1);
        std::vector<std::int16_t> plain(end - begin + kTakenEntriesBlock, -1);
        const int n_wide = TakenEntries(counted.data(), padded_taken.data(), begin, end,
                                        prefix, wide.data());
        const int n_plain = TakenEntriesScalar(counted.data(), padded_taken.data(), begin, end,
                                               prefix, plain.data());
        ASSERT_EQ(std::vector<std::int16_t>(wide.begin(), wide.begin() + n_wide), expect)
            << "begin " << begin << " end " << end;
        ASSERT_EQ(std::vector<std::int16_t>(plain.begin(), plain.begin() + n_plain), expect)
            << "begin " << begin << " end " << end;
      }
  }
}

// The rows and pairs below a prefix in walk order, for every dimension the
// scan takes, every start row and both ways of writing the pairs.
TEST(TakenRowsAndPairs, EveryDimensionAndStartMatchesTheWalk) {
  std::mt19937 rng(23);
  for (int k = 1; k <= kPairRows; ++k)
    for (int trial = 0; trial < 12; ++trial) {
      const std::uint32_t prefix = rng();
      std::vector<std::uint32_t> counted(kPairRows, 0);
      for (int a = 0; a < k; ++a) counted[a] = RandomPart(rng, prefix);
      // Rows past k hold anything: they must not be read as rows.
      for (int a = k; a < kPairRows; ++a) counted[a] = rng();
      const std::uint32_t one = RandomTakenOnes(rng), two = RandomTakenOnes(rng);
      for (int r0 = 0; r0 <= k; ++r0) {
        std::vector<std::int16_t> expect;
        for (int a = r0; a < k; ++a) {
          if (TakenByDefinition(one, prefix ^ counted[a]))
            expect.push_back(static_cast<std::int16_t>(32 * a + kSingleRow));
          for (int b = a + 1; b < k; ++b)
            if (TakenByDefinition(two, prefix ^ counted[a] ^ counted[b]))
              expect.push_back(static_cast<std::int16_t>(32 * a + b));
        }
        const int room = k * (k + 1) / 2 + kTakenEntriesBlock;
        for (bool few : {true, false}) {
          std::vector<std::int16_t> out(room, -1);
          const int n = TakenRowsAndPairs(counted.data(), k, r0, prefix, one, two, few, out.data());
          ASSERT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + n), expect)
              << "k " << k << " r0 " << r0 << " few " << few;
        }
        std::vector<std::int16_t> out(room, -1);
        const int n = TakenRowsAndPairsScalar(counted.data(), k, r0, prefix, one, two, out.data());
        ASSERT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + n), expect)
            << "k " << k << " r0 " << r0;
      }
    }
}

}  // namespace
