// Exit statuses of the five programs.
//
// A batch script must be able to tell a run that reached its end from one
// that failed, and one failure from another, by the exit status alone (under
// mpirun too: it returns non-zero when a rank does).  A run that reaches its
// end exits 0 whether or not its interval covers the whole input; the menu's
// Exit item exits 0.  Every other ending has its own status below; the
// README lists the same table.  Numbers are never reused for another cause.
#pragma once

namespace sdcodes {

enum ExitStatus : int {
  kExitSuccess = 0,           // the run reached its end; menu Exit
  kExitAllocation = 1,        // the working storage could not be allocated
  kExitUsage = 2,             // bad command-line arguments or values
  kExitInputUnreadable = 3,   // input missing, unreadable or not a regular file
  kExitOutputCreate = 4,      // an output file could not be created
  kExitOutputWrite = 5,       // an output file could not be written completely
  kExitInputIsOutput = 6,     // the input file is one of the run's output files
  kExitBadInput = 7,          // no usable first record / refused parameters
  kExitMpiConfigMissing = 8,  // MPI: configuration file not found
  kExitMpiConfigInvalid = 9,  // MPI: configuration item too long, not a number
                              // or out of range
  kExitMpiLogCreate = 10,     // MPI: the process log could not be created
  kExitMpiSingleProcess = 11, // MPI: started with one process only
  kExitMpiAbandoned = 12,     // MPI: a worker whose run was abandoned without
                              // a cause it could be told
  kExitCheckPartial = 20,     // sdcodes check / run: valid list, not complete
  kExitCheckInvalid = 21,     // sdcodes check: invalid record or duplicates
  kExitIntervalFailed = 22,   // sdcodes run: an interval's run failed
  kExitPlanMismatch = 23,     // sdcodes run: RUNDIR holds another plan
  // Interrupted by a signal: 128 + the signal number (130 for SIGINT, 143
  // for SIGTERM), the shell's convention.
  kExitSignalBase = 128,
};

}  // namespace sdcodes
