// The other programs that sdcodes starts (the console and MPI programs, a
// launcher such as mpirun or srun): where they are found, and a command
// line given as one text split into its words.
#pragma once

#include <string>
#include <vector>

namespace sdcodes {

// The program `name` next to this executable (an installed tree), in the
// build tree this sdcodes was built in, then on PATH; empty when none is
// found.
std::string FindProgram(const std::string& name);

// In a forked child: standard input from /dev/null, standard output and
// error into the file log (created or truncated), then argv[0] started with
// argv (searched on PATH, no shell).  Exits with open_failure when log or
// /dev/null cannot be opened, with 127 (after a message prefixed by who)
// when the program cannot be started.
[[noreturn]] void ExecWithLog(const std::vector<std::string>& argv, const std::string& log,
                              int open_failure, const char* who);

// The words of text, split at blanks (no shell: no quotes, no expansion).
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace sdcodes
