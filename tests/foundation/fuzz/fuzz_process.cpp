// Fuzz target: the per-code processing.  Any bytes as an input file; the
// first usable record of dimension at most 5 is processed as a run of the
// console program would process it (target dimension k + 2; the distance-6
// build takes k + 1 when the first byte is odd), into files in a private
// directory.  Every code written must be a self-dual code of the target
// dimension (checked independently of the product).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "run/exit_status.h"
#include "run/input_file.h"
#include "run/output_files.h"
#include "search/process.h"
#include "tests/support/bad_inputs.h"

using namespace sdcodes;

namespace {

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "fuzz_process: %s\n", what);
  std::abort();
}

// Once per process: quiet console (the diagnostics' key waits read
// /dev/null), the settings and a private working directory.
bool Setup() {
  if (std::freopen("/dev/null", "r", stdin) == nullptr) return false;
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return false;
  static char pattern[] = "/tmp/sdcodes-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) return false;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
  });
  InitSettings(GlobalState());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  if (!ready || size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::FILE* in = fmemopen(text.data(), text.size(), "r");
  if (in == nullptr) return 0;
  GeneratorState& s = GlobalState();
  RecordScan scan = StartScan(in, RecordRules{2, 5});
  RecordStatus status;
  bool found = false;
  while (!found && NextRecord(scan, s.run.current_matrix, status)) found = RecordUsable(status);
  std::fclose(in);
  if (!found) return 0;

  const int k = s.run.current_matrix.k;
  const int target = kDistance6 && (data[0] & 1) ? k + 1 : k + 2;
  s.run.target_dimension = target;
  s.run.penultimate_dimension = target - 1;
  s.run.interval_number = 1;
  s.run.print_matrices = true;
  if (!PrepareRun(s)) Fault("no working storage");
  if (OpenRunFiles(s, "", -1) != kExitSuccess) Fault("the output files cannot be created");
  ProcessInputCode(s);
  WriteRunReport(s);
  if (s.run.run_files.write_failed) Fault("an output file could not be written");

  const std::vector<testsupport::Code> codes =
      testsupport::ReadMatrixFile(kDistance4 ? "1M_d4.txt" : "1M.txt");
  if (!testsupport::AllSelfDual(codes)) Fault("an output code that is not self-dual");
  for (const testsupport::Code& c : codes) {
    if (c.k != target) Fault("an output code of another dimension");
  }
  return 0;
}
