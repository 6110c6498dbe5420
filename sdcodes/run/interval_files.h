// The folders of the intervals in RUNDIR.
//
//   work/I.PID/   an attempt at interval I by process PID (its command.txt,
//                 console.txt and the program's files)
//   work/I.lock   held (flock) by the process running interval I
//   intervals/I/  interval I once complete: its run ended with status 0 and
//                 its M, S, R and Mas files are whole; the attempt's folder
//                 is renamed to it only then (after an fsync), so a
//                 half-written interval never looks complete
#pragma once

#include <string>
#include <vector>

namespace sdcodes {

// The whole text of a file of the run (a compressed one decompressed); empty
// when it cannot be read.
std::string ReadWholeFile(const std::string& path);

std::string CompleteFolder(const std::string& rundir, int interval);
std::string LockPath(const std::string& rundir, int interval);

// The files of interval i in folder dir of one kind ("M", "S", "R", "Mas"):
// the console program's one file, or every MPI process's, in rank order.
std::vector<std::string> KindFiles(const std::string& dir, int distance, int interval,
                                   const char* kind);

// Every M, S and R file carries its end mark and every Mas file is whole:
// the report was written to the end.
bool IntervalIsWhole(const std::string& dir, int distance, int interval);

// Intervals 1..intervals with a folder in intervals/ (also those other
// processes completed), and the first one without (0: none).
int CountCompleteIntervals(const std::string& rundir, int intervals);
int FirstMissingInterval(const std::string& rundir, int intervals);

// Removes every earlier attempt at the interval (of killed runs) and its
// incomplete folder in intervals/, and creates this process's attempt
// folder: nothing left of them can mix in.  Ends the call when the folder
// cannot be made.
std::string StartAttempt(const std::string& rundir, int interval);

// True when the program of the attempt got as far as creating a file of the
// interval: a launcher that failed before starting it left none.
bool AttemptReachedItsFiles(const std::string& work, int distance, int interval);

// Syncs the attempt's files and renames its folder into intervals/; false
// when the rename fails.
bool PromoteAttempt(const std::string& rundir, const std::string& work, int interval);

}  // namespace sdcodes
