// The orbit of an ordered tuple of coordinates under the automorphism
// generators: the one walk behind both acceptance tests (an ordered pair in
// distance 6, an ordered 4-tuple in distance 4).
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/types.h"

namespace sdcodes {

// Index of an ordered tuple of coordinates 0..43 in a mark table.
template <int kArity>
inline std::int64_t TupleIndex(const int (&t)[kArity]) {
  std::int64_t i = 0;
  for (int j = 0; j < kArity; ++j) i = i * kCoordinateSlots + t[j];
  return i;
}

enum class OrbitWalk { kReached, kExhausted, kOverflow };

// Walks the orbit of the ordered tuple start breadth-first, applying the
// generators 1..generator_count one image at a time, until reached(image)
// holds for an image not met before (start itself is not tested: the caller
// decides it).  queue[t][1 .. queue_size] holds coordinate t of the members
// met, in the order met.  kOverflow: the queue is full (it holds
// kQueueLength - 1 members).  Every mark set is cleared again, so marks is
// all zero between walks.
template <int kArity, std::size_t kQueueLength, typename Reached>
OrbitWalk WalkTupleOrbit(const std::int32_t (*generators)[kCoordinateSlots],
                         int generator_count, const int (&start)[kArity],
                         std::uint8_t (&queue)[kArity][kQueueLength],
                         std::int32_t& queue_size, std::int32_t* marks,
                         Reached reached) {
  constexpr std::int32_t kCapacity = static_cast<std::int32_t>(kQueueLength) - 1;
  for (int t = 0; t < kArity; ++t) queue[t][1] = static_cast<std::uint8_t>(start[t]);
  queue_size = 1;
  OrbitWalk result = OrbitWalk::kExhausted;
  for (std::int32_t q = 1; q <= queue_size && result == OrbitWalk::kExhausted; ++q) {
    int member[kArity];
    for (int t = 0; t < kArity; ++t) member[t] = queue[t][q];
    marks[TupleIndex(member)] = 1;
    for (int g = 1; g <= generator_count; ++g) {
      const std::int32_t* perm = generators[g];
      int image[kArity];
      for (int t = 0; t < kArity; ++t) image[t] = perm[member[t]];
      std::int32_t& mark = marks[TupleIndex(image)];
      if (mark != 0) continue;
      if (queue_size >= kCapacity) {
        result = OrbitWalk::kOverflow;
        break;
      }
      mark = -1;
      const std::int32_t n = ++queue_size;
      for (int t = 0; t < kArity; ++t) queue[t][n] = static_cast<std::uint8_t>(image[t]);
      if (reached(image)) {
        result = OrbitWalk::kReached;
        break;
      }
    }
  }
  for (std::int32_t q = 1; q <= queue_size; ++q) {
    int member[kArity];
    for (int t = 0; t < kArity; ++t) member[t] = queue[t][q];
    marks[TupleIndex(member)] = 0;
  }
  return result;
}

}  // namespace sdcodes
