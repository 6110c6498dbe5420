// The programs themselves, run on one input code each, side by side.
//
// Every run is a child process (the console program, started from an
// argument vector, never through a shell, optionally behind the user's
// launcher words) in a folder of its own under one temporary folder of the
// estimate; its CPU time is what the kernel accounted to it (wait4), its
// M, S, R and Mas files are read back, checked against each other and the
// folder removed.  The children end with the estimate (PR_SET_PDEATHSIG),
// and SIGINT, SIGTERM or SIGHUP stop the runs in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdcodes/lists/code_list.h"

namespace sdcodes::estimate {

struct Job {
  int distance = 6;      // which console program
  int target = 0;        // distance 6: the dimension to extend to
  int min_distance = 0;  // > 0: forwarded as --min-distance
  std::string input;     // the input file's text: one record
};

struct JobOutput {
  std::string failure;        // empty when the run and its files are fine
  double cpu_seconds = 0;     // user + system time of the child
  CodeList codes;             // the records of its M file
  std::uint64_t s_bytes = 0;  // its S file without the end mark
};

struct PoolSettings {
  int jobs = 1;
  std::string program_d4;  // paths of the console programs
  std::string program_d6;
  std::vector<std::string> launcher;  // words put in front of the program
  std::string work;                   // the estimate's temporary folder
  bool progress = true;
  // CPU seconds a run of each program spends on starting up (its tables,
  // reading the input), subtracted from every run: a complete run starts
  // once per interval, not once per code.  See MeasureStartUp.
  double startup_d4 = 0;
  double startup_d6 = 0;
};

// The start-up of the programs the settings name: the median CPU time of
// a few runs on the [4,2] code, one step (which costs next to nothing
// else).  False when such a run fails.
bool MeasureStartUp(PoolSettings& settings);

// Runs every job (at most settings.jobs at once) and calls done(index,
// output) for each in the calling thread, in the order they end.  False
// when a stop signal came; the children are then stopped and their folders
// removed.
bool RunJobs(const std::vector<Job>& jobs, const PoolSettings& settings, const std::string& label,
             const std::function<void(std::size_t, JobOutput&)>& done);

// Installs the handlers of SIGINT, SIGTERM and SIGHUP; StopSignal() is
// the signal that came, 0 while none did.
void CatchStopSignals();
int StopSignal();

// A record as an input file holds it (the M file's layout).
std::string RecordText(const CodeRecord& record);

}  // namespace sdcodes::estimate
