#include "sdcodes/run/interval_command.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "run/exit_status.h"
#include "sdcodes/run/run_failure.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

std::string SelfDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// The program of an interval: next to sdcodes (an installed tree), in the
// build tree this sdcodes was built in, then on PATH.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> places = {SelfDirectory()};
#ifdef SDCODES_PROGRAM_DIRS
  for (const std::string& d : SplitWords(SDCODES_PROGRAM_DIRS)) places.push_back(d);
#endif
  if (const char* path = std::getenv("PATH")) {
    const std::string all = path;
    for (std::size_t from = 0;;) {
      const std::size_t colon = all.find(':', from);
      places.push_back(all.substr(from, colon - from));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  for (const std::string& d : places) {
    if (d.empty()) continue;
    const fs::path p = fs::path(d) / name;
    std::error_code error;
    if (access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p, error)) return p.string();
  }
  return "";
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> IntervalCommand(const RunOptions& o, const Plan& plan,
                                         const std::string& work, int interval) {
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
