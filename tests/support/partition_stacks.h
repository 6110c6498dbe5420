// The two partition stacks of the canonical search, which a run's start-up
// (PrepareRun) normally allocates: the tests and benchmarks that call the
// search directly allocate them once per process, the same 51 partitions.
#pragma once

#include <cstdlib>

#include "state/generator_state.h"

namespace sdcodes::testsupport {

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

}  // namespace sdcodes::testsupport
