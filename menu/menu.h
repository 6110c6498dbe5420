// The console programs' numbered menu and the run it starts.
#pragma once

// Shows the menu until Start (which runs one generation and ends the
// program) or Exit; also ends the program, with status 0, when standard
// input ends while the menu waits for a number or a name.
[[noreturn]] void RunMenu();

// One generation over the chosen interval of file_name: working storage,
// output files, the run loop, the report; then "it=find(6)", two key
// presses and the end of the program (status 0; status 1 when the storage
// or an output file cannot be created or the input cannot be read again).
[[noreturn]] void RunGeneration(const char* file_name);
