// The basic types and fixed sizes shared by every part of the generator.
#pragma once

#include <cstdint>

namespace sdcodes {

// The two searches of the system: distance 4 extends every input code
// [n,k] once to [n+4,k+2], distance 6 grows codes by [n+2,k+1] steps.  The
// layers below the search are compiled once for both and are told the
// variant where their work or their log texts differ.
enum class SearchVariant : std::int32_t { kDistance4 = 4, kDistance6 = 6 };

// One binary vector of length at most 42.  Column j (0-based) of a vector of
// length n is bit n-1-j; coordinate c (1-based) is bit n-c.
using Word = std::uint64_t;

// ---------------------------------------------------------------------------
// Fixed sizes, all derived from the largest codes of a run: dimension 21,
// length 42.
inline constexpr int kMaxTargetDimension = 21;
inline constexpr int kMaxCodeLength = 2 * kMaxTargetDimension;
// Columns 0..41 of a 0-based row, or coordinates 1..42 with index 0 unused.
inline constexpr int kColumns = kMaxCodeLength + 1;
// Coordinates 1..42 with index 0 unused and one slot past the last: the
// 1-based tables of the canonical search and the automorphism generators.
inline constexpr int kCoordinateSlots = kMaxCodeLength + 2;
// Rows 0..20 of a generator table (a code of dimension up to 21) and one
// more.
inline constexpr int kCodeRows = kMaxTargetDimension + 1;
inline constexpr int kRows = kMaxTargetDimension + 2;  // dimension up to 21 plus slack
inline constexpr int kMaxStoredWords = 330000;
inline constexpr int kRowCapacity = 330003;  // rows of a RowPartition
inline constexpr int kLevels = 51;           // search levels 1..50
inline constexpr int kMaxGenerators = 149;   // stored automorphism generators
// Index of the minimum-weight list at which "Wrong" is reported.
inline constexpr int kMinWeightReportIndex = 3381;
// The minimum-weight list keeps growing past the reported limit: words of one
// level all fit, and a later level only appends copies of words already
// listed, so nothing of value is ever dropped.
inline constexpr int kMinWeightCapacity = kMaxStoredWords + 1;
inline constexpr int kWeight4Capacity = 5000;    // weight4_words, 1-based
// Classes are identified by (half weight <= 21, invariant <= 118); the class
// arrays have room for every such pair, so more than 111 classes never
// overrun (the "NNNN" diagnostic is still shown at exactly 111).
// Invariant values 0..118 of a class and room past them.
inline constexpr int kClassInvariantSlots = 130;
inline constexpr int kClassCapacity = kCoordinateSlots * kClassInvariantSlots;
inline constexpr int kCandidateListSize = 524291;
inline constexpr int kCandidateCountIndex = 524289;
inline constexpr int kOrbitMarks = 1048584;
inline constexpr int kOrbitQueue = 1050000;
// Ordered 4-tuples of distinct coordinates of a length-42 code: the largest
// possible orbit of the quadruple traversal.
inline constexpr int kQuadQueue = 42 * 41 * 40 * 39;
inline constexpr int kPairQueue = 1799;

// ---------------------------------------------------------------------------
// Exact non-negative decimal integer, one digit (0..9) per byte, most
// significant first.  The number owns its digit array of capacity bytes, of
// which the first length hold the value.  Empty state: digits null, length
// and capacity 0, both flags 0.
//
// The destructor releases the digits; a copy gets its own digits (reusing
// the array it already has when that is long enough), a move hands the
// array over and leaves the source empty.  The constructor is constexpr and
// sets nothing but the empty state, so the records that hold numbers (the
// one static GeneratorState among them) stay zero-initialised storage.  The
// arithmetic lives in large/large.h.
struct Large {
  std::uint8_t* digits;
  std::int32_t length;
  std::uint8_t negative;
  std::uint8_t initialized;
  std::int32_t capacity;

  constexpr Large() noexcept
      : digits(nullptr), length(0), negative(0), initialized(0), capacity(0) {}
  Large(const Large& other);
  Large(Large&& other) noexcept;
  Large& operator=(const Large& other);
  Large& operator=(Large&& other) noexcept;
  ~Large();
};

// The 0/1 generator matrix of the code being processed.  The reader fills
// rows 0..k-1, columns 0..n-1; the search later keeps it 1-based.
struct GeneratorMatrix {
  std::int32_t entries[kRows][kColumns];
  std::int32_t n;
  std::int32_t k;
};

}  // namespace sdcodes
