// What a test or benchmark that calls the canonical search directly needs:
// the two partition stacks, which a run's start-up (PrepareRun) normally
// allocates, and the search's input incidence filled from a list of words.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "run/generator_state.h"

namespace sdcodes::testsupport {

// The global state with its partition stacks, allocated once per process
// (the same 51 partitions).
inline GeneratorState& StateWithPartitionStacks() {
  GeneratorState& s = GlobalState();
  if (s.canon.column_partition_stack == nullptr)
    s.canon.column_partition_stack =
        static_cast<ColumnPartition*>(std::malloc(sizeof(ColumnPartition) * kLevels));
  if (s.canon.row_partition_stack == nullptr)
    s.canon.row_partition_stack =
        static_cast<RowPartition*>(std::malloc(sizeof(RowPartition) * kLevels));
  return s;
}

// s.search.word_incidence holds the words (coordinate c = 1..n of a word is
// its bit n - c) as rows 1..count.
inline void LoadWords(GeneratorState& s, int n, const std::vector<std::uint64_t>& words) {
  s.search.word_incidence.count = static_cast<int>(words.size());
  s.search.word_incidence.length = n;
  for (std::size_t i = 0; i < words.size(); ++i) {
    Word row = 0;
    for (int c = 1; c <= n; ++c) row |= ((words[i] >> (n - c)) & 1) << c;
    s.search.word_incidence.rows[i + 1] = row;
  }
}

}  // namespace sdcodes::testsupport
