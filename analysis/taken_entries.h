// The scan at the heart of the codeword walk: which sums of a prefix and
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
// taken ones are overwritten).  Uses AVX2 when the processor has it.
int TakenEntries(const std::uint32_t* counted, const std::uint32_t* taken_ones,
                 int begin, int end, std::uint32_t prefix, std::int16_t* out);

// The same scan by a plain loop, one popcount per entry (used without
// AVX2; the tests compare it with the function above).
int TakenEntriesScalar(const std::uint32_t* counted, const std::uint32_t* taken_ones,
                       int begin, int end, std::uint32_t prefix, std::int16_t* out);

}  // namespace sdcodes
