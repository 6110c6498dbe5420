// The lifetime of the analysis' record.
#include "analysis/analysis_state.h"

#include <cstring>

namespace sdcodes {

void InitAnalysis(AnalysisState& s) {
  s.min_vector_weight = 2;
  s.min_weight_last = -1;
}

void PrepareAnalysis(AnalysisState& s, SearchVariant variant) {
  s.settings.variant = variant;
  // ClassPartition opens a class only where this count is zero, and ClearClassTables later resets
  // just the listed classes, so stale entries would persist.
  std::memset(s.class_count_table, 0, sizeof s.class_count_table);
  std::memset(s.class_index_table, 0, sizeof s.class_index_table);
}

}  // namespace sdcodes
