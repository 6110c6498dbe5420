// The command of one interval: the console program, or the MPI program
// under mpirun -np N or the user's launcher (split into words at blanks, no
// shell), with the planned arguments and the attempt's folder.
#pragma once

#include <string>
#include <vector>

#include "sdcodes/run/plan.h"
#include "sdcodes/run/run_options.h"

namespace sdcodes {

// Ends the call (status 2) when the program cannot be found.
std::vector<std::string> IntervalCommand(const RunOptions& options, const Plan& plan,
                                         const std::string& work, int interval);

}  // namespace sdcodes
