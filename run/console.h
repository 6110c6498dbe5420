// Console primitives and the one reporting function for diagnostics.
//
// The console programs print diagnostics on standard output and then wait
// for key presses; the MPI programs write a (sometimes different) text to the
// process log and never wait.  Every diagnostic of the core goes through
// ReportDiagnostic so that the choice is made in one place: a GeneratorState
// whose log_file is open is an MPI process.
#pragma once

#include <cstdio>

#include "state/generator_state.h"

namespace sdcodes {

// Reads one key press: without echo and without waiting for a line end when
// standard input is a terminal (termios), a plain one-byte read otherwise.
// Returns false at end of input (the caller decides what that means).
bool WaitKey();

// The equivalent of the shell's "pause" after the Large diagnostics: prints
// "Press any key to continue . . . " and waits for one key press.
void PauseConsole();

// Clears the terminal with the usual escape sequence, only when standard
// output is a terminal.  No shell command is run.
void ClearConsole();

// Console build: writes console_text to standard output, flushes, then waits
// for key_presses key presses.  MPI build (s.run.log_file open): writes log_text
// to the log instead and does not wait.  A null text writes nothing.
void ReportDiagnostic(GeneratorState& s, const char* console_text,
                      int key_presses, const char* log_text);
// The same for a part of the core that knows only where its run's log is
// (null: the console).
void ReportDiagnostic(std::FILE* log_file, const char* console_text,
                      int key_presses, const char* log_text);

// A note about the run that is not part of its specified output (refused
// input records and the like): on standard error, and in the log as well
// when the process has one (MPI).  Never waits.
void ReportNote(GeneratorState& s, const char* text);

// A failure that ends or spoils the run: on standard output (the user's
// console, also under mpirun), and in the log as well when there is one.
void ReportFailure(GeneratorState& s, const char* text);

}  // namespace sdcodes
