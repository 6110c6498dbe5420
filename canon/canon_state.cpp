// The lifetime of canon's record: the two partition stacks on the heap.
#include "canon/canon_state.h"

#include <cstdlib>

namespace sdcodes {

void* (*g_partition_stack_allocator)(std::size_t) = std::malloc;

namespace {

// One partition per search level 0..50 (level 0 unused).
constexpr std::size_t kColumnStackBytes = sizeof(ColumnPartition) * kLevels;
constexpr std::size_t kRowStackBytes = sizeof(RowPartition) * kLevels;
// 51 levels of 540 bytes each; a change to the partition's layout or the level count stops the
// build here.
static_assert(kColumnStackBytes == 27540);
static_assert(kRowStackBytes == 201962448);

}  // namespace

bool PrepareCanon(CanonState& s, const CanonLogTexts* log_texts, DiagnosticSink sink) {
  s.log_texts = log_texts;
  s.aut_order = Large{};
  // A stack kept from an earlier run is reused with its old contents, so the pointer must be null
  // before the first call.
  if (s.column_partition_stack == nullptr) {
    s.column_partition_stack =
        static_cast<ColumnPartition*>(g_partition_stack_allocator(kColumnStackBytes));
    if (s.column_partition_stack == nullptr) {
      ReportDiagnostic(sink, "ERROR MEM1\n", 1, "ERROR MEM1 \n");
      return false;
    }
  }
  if (s.row_partition_stack == nullptr) {
    s.row_partition_stack =
        static_cast<RowPartition*>(g_partition_stack_allocator(kRowStackBytes));
    // The column stack stays allocated after this failure, and ReleaseCanon can still free it.
    if (s.row_partition_stack == nullptr) {
      ReportDiagnostic(sink, "ERROR MEM3\n", 1, "ERROR MEM3 \n");
      return false;
    }
  }
  return true;
}

void ReleaseCanon(CanonState& s) {
  s.aut_order = Large{};
  std::free(s.column_partition_stack);
  std::free(s.row_partition_stack);
  // Null pointers make a second release do nothing and tell the next PrepareCanon to allocate
  // again.
  s.column_partition_stack = nullptr;
  s.row_partition_stack = nullptr;
}

}  // namespace sdcodes
