// The order of a call: a RUNDIR whose merge is current ends at once; else
// the plan is made or checked, every interval not complete is run (a rerun
// skips the complete ones, so a killed run loses at most the interval that
// was running), and the call that sees every interval complete merges.
#include "sdcodes/run/run_classification.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "run/exit_status.h"
#include "sdcodes/run/interval_files.h"
#include "sdcodes/run/merge.h"
#include "sdcodes/run/merge_record.h"
#include "sdcodes/run/plan.h"
#include "sdcodes/run/run_failure.h"
#include "sdcodes/run/run_interval.h"
#include "sdcodes/run/supervision.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

// A command that fails before its program starts (mpirun refusing root,
// srun outside an allocation, a missing launcher) fails every interval the
// same way: the run stops after this many in a row.
constexpr int kStartFailuresInARow = 2;

std::string Duration(double seconds) {
  char text[64];
  const long s = static_cast<long>(seconds + 0.5);
  if (s < 60) {
    std::snprintf(text, sizeof text, "%ld s", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%ld min %ld s", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld h %ld min", s / 3600, s / 60 % 60);
  }
  return text;
}

void CheckIntervalNumber(const RunOptions& o, const Plan& plan) {
  if (o.only_interval > plan.intervals) {
    FailRun(kExitUsage, "--interval must be between 1 and " + std::to_string(plan.intervals));
  }
}

void SayMergedAlready(const RunOptions& o, const MergeRecord& record) {
  std::printf("verdict: %s (merged already: %llu codes in %s; nothing to do)\n",
              record.verdict.c_str(), static_cast<unsigned long long>(record.codes),
              MergedFilePath(o.rundir, 0).c_str());
  std::fflush(stdout);
}

// A RUNDIR merged by an earlier call and unchanged since: true after the
// one line that says so.  The input is compared with the plan through its
// stamp (the merge's call read it in full); another input, or any change
// since the merge, takes the full path.
bool MergedAlreadyByStamp(const RunOptions& o) {
  Plan plan;
  MergeRecord record;
  FileStamp input;
  if (!ReadPlan(o.rundir, plan) || !ReadMergeRecord(o.rundir, record) ||
      !StampOf(o.input, input) || !(input == record.input) ||
      !MergeIsCurrent(o.rundir, plan.intervals, record)) {
    return false;
  }
  InputSummary known;
  known.readable = true;
  known.bytes = plan.input_bytes;
  known.hash = plan.input_hash;
  known.records = plan.records;
  known.first_dimension = FirstDimension(o.input);
  const std::string difference = PlanDifference(o.rundir, plan, AskedPlan(o, known));
  if (!difference.empty()) FailRun(kExitPlanMismatch, difference);
  CheckIntervalNumber(o, plan);
  SayMergedAlready(o, record);
  return true;
}

// The same after the input was checked in full (its stamp had changed, a
// copy or a touch): the merge is still current, and the record learns the
// input's new stamp so that the next call is quick again.
bool MergedAlready(const RunOptions& o, const Plan& plan) {
  MergeRecord record;
  if (!ReadMergeRecord(o.rundir, record) || !MergeIsCurrent(o.rundir, plan.intervals, record)) {
    return false;
  }
  std::string error;
  if (StampOf(o.input, record.input)) WriteMergeRecord(o.rundir, record, error);
  SayMergedAlready(o, record);
  return true;
}

[[noreturn]] void FailIntervals(int status, const std::string& message) {
  std::printf("verdict: failed\n");
  std::fflush(stdout);
  FailRun(status, message);
}

}  // namespace

int RunClassification(const RunOptions& given) {
  // The children are given absolute paths: a launcher may start them in
  // another working directory (or on another node).
  RunOptions o = given;
  std::error_code error;
  o.rundir = fs::absolute(given.rundir, error).lexically_normal().string();
  if (error) FailRun(kExitUsage, "cannot resolve " + given.rundir);
  if (o.rundir.size() > 1 && o.rundir.back() == '/') o.rundir.pop_back();
  if (!o.plan_only && MergedAlreadyByStamp(o)) return kExitSuccess;
  const Plan plan = MakeOrCheckPlan(o);
  if (o.plan_only) {
    std::printf("%d\n", plan.intervals);
    return kExitSuccess;
  }
  CheckIntervalNumber(o, plan);
  if (MergedAlready(o, plan)) return kExitSuccess;
  const int first = o.only_interval > 0 ? o.only_interval : 1;
  const int last = o.only_interval > 0 ? o.only_interval : plan.intervals;
  int done = CountCompleteIntervals(o.rundir, plan.intervals);
  SayRun(std::to_string(done) + " of " + std::to_string(plan.intervals) + " intervals complete");
  int failed = 0;
  int ran = 0;
  int start_failures = 0;  // in a row
  double seconds_run = 0;
  CatchStopSignals();
  for (int i = first; i <= last; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto progress = [&](const std::string& line) {
      SayRun("interval " + std::to_string(i) + " of " + std::to_string(plan.intervals) + ": " +
             line);
    };
    const IntervalResult r = StopSignal() == 0 ? RunInterval(o, plan, i, progress)
                                               : IntervalResult{IntervalOutcome::kStopped, 0, ""};
    if (StopSignal() != 0) {
      SayRun("stopped by signal " + std::to_string(StopSignal()) + "; " +
             std::to_string(CountCompleteIntervals(o.rundir, plan.intervals)) + " of " +
             std::to_string(plan.intervals) +
             " intervals complete, run the same command again to resume");
      std::printf("verdict: interrupted\n");
      std::fflush(stdout);
      return kExitSignalBase + StopSignal();
    }
    if (r.outcome == IntervalOutcome::kComplete) continue;
    if (r.outcome == IntervalOutcome::kFailed || r.outcome == IntervalOutcome::kFailedAtStart) {
      ++failed;
      const bool at_start = r.outcome == IntervalOutcome::kFailedAtStart;
      SayRun("interval " + std::to_string(i) + " failed (exit status " + std::to_string(r.status) +
             (r.status == 0 ? ", files incomplete" : "") +
             (at_start ? ", before its program wrote any file" : "") + "); its output is in " +
             r.console);
      start_failures = at_start ? start_failures + 1 : 0;
      if (start_failures >= kStartFailuresInARow) {
        FailIntervals(kExitIntervalFailed,
                      "the command of the intervals failed at start " +
                          std::to_string(start_failures) + " times in a row (exit status " +
                          std::to_string(r.status) + "); the run is stopped.  It said:\n" +
                          LastLines(r.console, 5));
      }
      continue;
    }
    start_failures = 0;
    seconds_run += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++ran;
    done = CountCompleteIntervals(o.rundir, plan.intervals);
    const int left = plan.intervals - done;
    std::string line = "interval " + std::to_string(i) + " complete, " + std::to_string(done) +
                       " of " + std::to_string(plan.intervals) + " done";
    if (o.only_interval == 0 && left > 0) line += ", about " + Duration(seconds_run / ran * left) + " left";
    SayRun(line);
  }
  if (failed > 0) {
    FailIntervals(kExitIntervalFailed,
                  std::to_string(failed) +
                      " interval(s) failed; run the same command again to retry them");
  }
  // An array task merges only when its interval was the last one missing.
  const int missing = FirstMissingInterval(o.rundir, plan.intervals);
  if (missing != 0) {
    if (o.only_interval == 0) {
      FailIntervals(kExitIntervalFailed, "interval " + std::to_string(missing) + " is missing");
    }
    return kExitSuccess;
  }
  return MergeRun(o, plan);
}

}  // namespace sdcodes
