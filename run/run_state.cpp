// The lifetime of the run's record.
#include "run/run_state.h"

#include "large/large.h"
#include "state/config.h"

namespace sdcodes {

// Fills a run's record: InitRunSettings gives the defaults, interval 1 of 1000 records with
// matrices printed, PrepareRunState sets the counters to zero, and ReleaseRunState resets
// code_number to an empty Large.
void InitRunSettings(RunState& run) {
  SetTargetDimension(run, kMaxTargetDimension);
  run.interval_number = 1;
  run.interval_size = 1000;
  run.print_matrices = true;
}

void PrepareRunState(RunState& run) {
  run.code_number = Large{};
  StrToNum(run.code_number, "0");
  run.matrix_number = 0;
  run.generated_codes = 0;
  run.canonical_forms = 0;
  run.inequivalent_codes = 0;
  run.distance8_levels = 0;
}

void ReleaseRunState(RunState& run) { run.code_number = Large{}; }

}  // namespace sdcodes
