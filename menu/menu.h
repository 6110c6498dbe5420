// The console programs' numbered menu and the run it starts.
#pragma once

namespace sdcodes {

// Shows the menu until Start (which runs one generation and ends the
// program) or Exit; also ends the program, with status 0, when standard
// input ends while the menu waits for a number or a name.
[[noreturn]] void RunMenu();

// One generation over the chosen interval of file_name, whose usable
// records have dimension file_dimension (the one the settings were checked
// against; records of another dimension are refused): working storage,
// output files, the run loop, the report; then "it=find(6)", two key
// presses and the end of the program with status 0.  A run that cannot
// start or whose files are incomplete ends with its status of
// run/exit_status.h instead (no "it=find(6)" then).
[[noreturn]] void RunGeneration(const char* file_name, int file_dimension);

}  // namespace sdcodes
