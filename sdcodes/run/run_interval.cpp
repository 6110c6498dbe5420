/*
 * Runs one interval as a child process and turns its exit status and the files it left into an
 * outcome. RunInterval gives the child an attempt folder for its command, console log and files;
 * only status 0 with whole files lets PromoteAttempt put that folder where IsComplete looks.
 * LastLines reads a failed command's log back for the caller's message.
 */
#include "sdcodes/run/run_interval.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/lists/durable_file.h"
#include "sdcodes/run/child_progress.h"
#include "sdcodes/run/interval_command.h"
#include "sdcodes/run/interval_files.h"
#include "sdcodes/run/run_failure.h"
#include "sdcodes/run/supervision.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

// A folder that exists but fails the whole-files check counts as not complete, so the interval
// runs again.
bool IsComplete(const std::string& rundir, const Plan& plan, int interval) {
  const std::string done = CompleteFolder(rundir, interval);
  std::error_code error;
  return fs::exists(done, error) && IntervalIsWhole(done, plan.distance, interval);
}

}  // namespace

std::string LastLines(const std::string& path, int lines) {
  std::string text;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      text.append(buffer, got);
      // Bounds memory on huge logs: past 65536 bytes only the last 32768 stay, so the oldest line
      // kept may be cut.
      if (text.size() > (1 << 16)) text.erase(0, text.size() - (1 << 15));
    }
    std::fclose(in);
  }
  std::vector<std::string> kept;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    if (line.find_first_not_of(" \t\r") != std::string::npos) kept.push_back(line);
    from = end + 1;
  }
  if (kept.empty()) return "(no output)";
  std::string last;
  // With 7 non-blank lines and lines = 5, first is 2; with 3 it is 0 and all are kept.
  const std::size_t first = kept.size() > static_cast<std::size_t>(lines) ? kept.size() - lines : 0;
  for (std::size_t i = first; i < kept.size(); ++i) last += (last.empty() ? "" : "\n") + kept[i];
  return last;
}

IntervalResult RunInterval(const RunOptions& o, const Plan& plan, int interval,
                           const std::function<void(const std::string&)>& progress) {
  IntervalResult result;
  if (IsComplete(o.rundir, plan, interval)) {
    result.outcome = IntervalOutcome::kComplete;
    return result;
  }
  // Held until return or a throw, so promotion and cleanup also happen under the lock.
  const IntervalLock lock(LockPath(o.rundir, interval));
  // Looked at again under the lock: another process may just have ended it.
  if (IsComplete(o.rundir, plan, interval)) {
    result.outcome = IntervalOutcome::kComplete;
    return result;
  }
  const std::string work = StartAttempt(o.rundir, interval);
  const std::vector<std::string> argv = IntervalCommand(o, plan, work, interval);
  // What ran, beside what it printed.
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
  std::string error;
  if (!WriteFileDurably(work + "/command.txt", command + "\n", error)) {
    FailRun(kExitOutputCreate, "cannot write into " + work + ": " + error);
  }
  result.console = work + "/console.txt";
  ChildProgress watch;
  watch.log = result.console;
  const auto look = [&] {
    std::string line;
    if (progress && NewProgressLine(watch, line)) progress(line);
  };
  result.status = RunChild(argv, result.console, look);
  std::error_code ignored;
  // Tested before the stop signal, so an interval that finished whole is promoted even when a
  // signal came meanwhile.
  if (result.status == 0 && IntervalIsWhole(work, plan.distance, interval) &&
      PromoteAttempt(o.rundir, work, interval)) {
    result.outcome = IntervalOutcome::kRan;
  } else if (StopSignal() != 0) {
    fs::remove_all(work, ignored);  // stopped: nothing half-written is left behind
    result.outcome = IntervalOutcome::kStopped;
  } else {
    // Status may be 0 here, when files are incomplete or the promotion failed. The folder is left
    // so that the console log can still be read.
    result.outcome = AttemptReachedItsFiles(work, plan.distance, interval)
                         ? IntervalOutcome::kFailed
                         : IntervalOutcome::kFailedAtStart;
  }
  return result;
}

}  // namespace sdcodes
