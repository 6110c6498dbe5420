// The console programs' command line: one interval without the menu.
#pragma once

namespace sdcodes {

// Runs the program as its flags say (argc > 1).  --help and --version print
// and return 0; bad flags or values print the menu's message for them and
// return a non-zero exit status; otherwise the run of the chosen interval
// ends the program exactly as Start does after the same menu choices.
int RunFromFlags(int argc, char** argv);

}  // namespace sdcodes
