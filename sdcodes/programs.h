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

// The words of text, split at blanks (no shell: no quotes, no expansion).
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace sdcodes
