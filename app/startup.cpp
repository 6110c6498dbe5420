// Start-up of a program and of a run: every record's own Prepare/Release,
// in the order of the layers, and the wiring of the variant into the
// records of the layers below the search.
#include "app/startup.h"

#include "analysis/analysis_state.h"
#include "canon/canon_state.h"
#include "large/mass.h"
#include "run/run_state.h"
#include "search/search_state.h"

namespace sdcodes {

void InitSettings(GeneratorState& s) {
  InitRunSettings(s.run);
  InitAnalysis(s.analysis);
}

bool PrepareRun(GeneratorState& s) {
  PrepareMass(s.mass, static_cast<std::uint32_t>(2 * s.run.target_dimension));
  PrepareRunState(s.run);
  PrepareAnalysis(s.analysis, kSearchVariant);
  PrepareSearch(s.search);
  return PrepareCanon(s.canon, &kCanonLogTexts, s.run.log_file);
}

void ReleaseRun(GeneratorState& s) {
  ReleaseRunState(s.run);
  ReleaseMass(s.mass);
  ReleaseCanon(s.canon);
}

}  // namespace sdcodes
