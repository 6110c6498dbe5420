// Start-up of a program and of a run: settings, bit tables, cleared tables,
// the two partition stacks of the canonical search and the reset sums.
#include "app/startup.h"

#include <cstdlib>
#include <cstring>

#include "large/large.h"
#include "large/mass.h"
#include "run/console.h"

namespace sdcodes {

void* (*g_partition_stack_allocator)(std::size_t) = std::malloc;

void InitSettings(GeneratorState& s) {
  SetTargetDimension(s, kMaxTargetDimension);
  s.run.interval_number = 1;
  s.run.interval_size = 1000;
  s.run.print_matrices = true;
  s.analysis.min_vector_weight = 2;
  s.analysis.min_weight_last = -1;
}

namespace {

// Makes a number empty, its digit array released.  At the first run of a
// program every number is still empty; a later run in the same process (the
// tests) releases what the previous run left.
void MakeEmpty(Large& a) { a = Large{}; }

constexpr std::size_t kColumnStackBytes = sizeof(ColumnPartition) * kLevels;
constexpr std::size_t kRowStackBytes = sizeof(RowPartition) * kLevels;
static_assert(kColumnStackBytes == 27540);
static_assert(kRowStackBytes == 201962448);

}  // namespace

bool PrepareRun(GeneratorState& s) {
  Large* const numbers[] = {&s.canon.aut_order, &s.run.code_number, &s.mass.lnum2,
                            &s.mass.lnum4,     &s.mass.lnum6,       &s.mass.lnum8,
                            &s.mass.n_factorial, &s.mass.lnumall};
  for (Large* a : numbers) MakeEmpty(*a);
  StrToNum(s.run.code_number, "0");
  StrToNum(s.mass.lnum2, "0");
  StrToNum(s.mass.lnum4, "0");
  StrToNum(s.mass.lnum6, "0");
  StrToNum(s.mass.lnum8, "0");
  StrToNum(s.mass.lnumall, "0");
  FactorialLarge(s, static_cast<std::uint32_t>(2 * s.run.target_dimension));

  s.run.index_bit[0] = 0;
  for (int i = 1; i <= 42; ++i) s.run.index_bit[i] = Word{1} << (i - 1);
  for (int l = 0; l < 64; ++l) s.run.bit_of[l] = Word{1} << l;

  std::memset(s.analysis.class_count_table, 0, sizeof s.analysis.class_count_table);
  std::memset(s.analysis.class_index_table, 0, sizeof s.analysis.class_index_table);

  if constexpr (kDistance4) {
    // Every quadruple (a, b, c, d) of indices 0..42; the 44th position of the
    // last three dimensions is never used.
    for (int a = 0; a <= 42; ++a)
      for (int b = 0; b <= 42; ++b)
        for (int c = 0; c <= 42; ++c)
          std::memset(&s.search.quad_marks[((a * 44 + b) * 44 + c) * 44], 0,
                      43 * sizeof(std::int32_t));
  }

  // The partition stacks are kept across runs of one process.
  if (s.canon.column_partition_stack == nullptr) {
    s.canon.column_partition_stack =
        static_cast<ColumnPartition*>(g_partition_stack_allocator(kColumnStackBytes));
    if (s.canon.column_partition_stack == nullptr) {
      ReportDiagnostic(s, "ERROR MEM1\n", 1, "ERROR MEM1 \n");
      return false;
    }
  }
  if (s.canon.row_partition_stack == nullptr) {
    s.canon.row_partition_stack =
        static_cast<RowPartition*>(g_partition_stack_allocator(kRowStackBytes));
    if (s.canon.row_partition_stack == nullptr) {
      ReportDiagnostic(s, "ERROR MEM3\n", 1, "ERROR MEM3 \n");
      return false;
    }
  }

  s.run.matrix_number = 0;

  // Counters of the run and the search's initial class.
  s.run.generated_codes = 0;
  s.run.canonical_forms = 0;
  s.run.inequivalent_codes = 0;
  s.run.distance8_levels = 0;
  s.search.current_class = 2;
  return true;
}

void ReleaseRun(GeneratorState& s) {
  Large* const numbers[] = {&s.run.code_number, &s.mass.lnum2, &s.mass.lnum4, &s.mass.lnum6,
                            &s.mass.lnum8, &s.mass.lnumall, &s.mass.n_factorial, &s.canon.aut_order};
  for (Large* a : numbers) MakeEmpty(*a);
  std::free(s.canon.column_partition_stack);
  std::free(s.canon.row_partition_stack);
  s.canon.column_partition_stack = nullptr;
  s.canon.row_partition_stack = nullptr;
}

}  // namespace sdcodes
