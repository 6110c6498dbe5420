// The scans at the heart of the codeword walk: which sums of a prefix and
// one or two more rows are light enough to be recorded.  A sum is weighed by
// its counted part (32 bits) and is taken when bit popcount(counted part) of
// the 32-bit set of counted ones of its depth is set (a count of 32 is never
// taken).
#pragma once

#include <cstdint>

namespace sdcodes {

// Entries are read in blocks of this many.
inline constexpr int kTakenEntriesBlock = 8;

// The indices i, begin <= i < end, for which bit popcount(prefix ^
// counted[i]) of taken_ones[i] is set, written to out in increasing order;
// returns their number.  Both tables are readable, taken_ones 0, up to a
// multiple of kTakenEntriesBlock past end (counted from begin); out has
// room for end - begin + kTakenEntriesBlock indices (the entries past the
// taken ones are overwritten).  Uses AVX-512 (with VBMI2 and VPOPCNTDQ) or
// AVX2 when the processor has it.
int TakenEntries(const std::uint32_t* counted, const std::uint32_t* taken_ones,
                 int begin, int end, std::uint32_t prefix, std::int16_t* out);

// A pair code: 32 a + b for the sum of rows a < b, 32 a + kSingleRow for
// row a alone.
inline constexpr int kSingleRow = 31;
// The rows TakenRowsAndPairs reads: three blocks.
inline constexpr int kPairRows = 3 * kTakenEntriesBlock;

// The sums prefix + row a and prefix + row a + row b (b > a), a = r0, ...,
// k - 1, in the order of a depth-first walk (each row before its pairs),
// that are taken: one row with one_taken, two rows with two_taken; written
// to out as pair codes, returns their number.  counted holds the rows'
// parts, k <= kPairRows, and is readable up to kPairRows; out has room for
// k (k + 1) / 2 + kTakenEntriesBlock codes.  few_taken: a handful of pairs
// per call are expected (then they are written one by one, else by whole
// blocks).  Uses AVX2 when the processor has it.
int TakenRowsAndPairs(const std::uint32_t* counted, int k, int r0, std::uint32_t prefix,
                      std::uint32_t one_taken, std::uint32_t two_taken, bool few_taken,
                      std::int16_t* out);

// The same scans by plain loops, one popcount per entry (used without
// AVX2; the tests compare them with the functions above).
int TakenEntriesScalar(const std::uint32_t* counted, const std::uint32_t* taken_ones,
                       int begin, int end, std::uint32_t prefix, std::int16_t* out);
int TakenRowsAndPairsScalar(const std::uint32_t* counted, int k, int r0, std::uint32_t prefix,
                            std::uint32_t one_taken, std::uint32_t two_taken,
                            std::int16_t* out);

}  // namespace sdcodes
