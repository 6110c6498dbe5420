/*
 * Turns one interval number into a ready argument vector. Launcher words come first, then the
 * program found on disk, then its arguments. The search settings come from the plan, while the
 * options supply only the launcher, the compression and RUNDIR.
 */
#include "sdcodes/run/interval_command.h"

#include <filesystem>

#include "run/exit_status.h"
#include "sdcodes/programs.h"
#include "sdcodes/run/run_failure.h"

namespace sdcodes {

namespace fs = std::filesystem;

std::vector<std::string> IntervalCommand(const RunOptions& o, const Plan& plan,
                                         const std::string& work, int interval) {
  // Either option selects the MPI program. With both given, the rank count wins below and the
  // launcher's words are not used.
  const bool mpi = o.mpi_ranks > 0 || !o.launcher.empty();
  const std::string name = std::string(mpi ? "sdcodes-mpi-d" : "sdcodes-interactive-d") +
                           std::to_string(plan.distance);
  const std::string program = FindProgram(name);
  if (program.empty()) FailRun(kExitUsage, "cannot find the program " + name);
  std::vector<std::string> argv;
  if (o.mpi_ranks > 0) {
    argv = {"mpirun", "-np", std::to_string(o.mpi_ranks)};
  } else if (!o.launcher.empty()) {
    argv = SplitWords(o.launcher);
  }
  argv.push_back(program);
  // The program reads RUNDIR's own copy of the input, the one MakeOrCheckPlan checks against the
  // plan's hash.
  argv.insert(argv.end(), {"--input", (fs::path(o.rundir) / "input").string(), "--interval-size",
                           std::to_string(plan.interval_size), "--interval",
                           std::to_string(interval), "--print", "yes", "--dir", work + "/"});
  if (o.compress) argv.push_back("--compress");
  if (plan.distance == 6) argv.insert(argv.end(), {"--target", std::to_string(plan.target)});
  if (plan.min_distance > 0) {
    argv.insert(argv.end(), {"--min-distance", std::to_string(plan.min_distance)});
  }
  for (const std::string& flag : SplitWords(plan.program_flags)) argv.push_back(flag);
  return argv;
}

}  // namespace sdcodes
