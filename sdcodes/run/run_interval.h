// One interval of a run: skipped when complete, otherwise run under its
// lock in an attempt folder of its own and renamed into intervals/ once its
// run ended with status 0 and its files are whole.
#pragma once

#include <functional>
#include <string>

#include "sdcodes/run/plan.h"
#include "sdcodes/run/run_options.h"

namespace sdcodes {

enum class IntervalOutcome {
  kComplete,       // complete already (possibly by another process)
  kRan,            // run now and complete
  kFailed,         // its program ran and failed, or left incomplete files
  kFailedAtStart,  // the command ended without any file of the interval
  kStopped,        // a signal stopped it; nothing of it is left
};

struct IntervalResult {
  IntervalOutcome outcome = IntervalOutcome::kFailed;
  int status = 0;       // the command's exit status (when it ran)
  std::string console;  // its console.txt (kept when it failed)
};

// progress is called with each new progress line of the running program.
IntervalResult RunInterval(const RunOptions& options, const Plan& plan, int interval,
                           const std::function<void(const std::string&)>& progress);

// The last lines of a failed command's output, for the message that stops
// the run.
std::string LastLines(const std::string& path, int lines);

}  // namespace sdcodes
