// Where the core's messages go: the diagnostics sink at the bottom of the
// layers.
//
// A sink is the process log of the run, or null for the console.  The
// console programs print a diagnostic on standard output and then wait for
// key presses; the MPI programs write a (sometimes different) text to the
// process log and never wait.  Every layer that reports (numbers, canon,
// analysis, search, run) is handed the sink of its run and calls
// ReportDiagnostic with both texts, so that the choice is made here alone.
#pragma once

#include <cstdio>

namespace sdcodes {

// The sink: the MPI process log, or null for the console.
using DiagnosticSink = std::FILE*;
inline constexpr DiagnosticSink kConsoleSink = nullptr;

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

// Console (sink null): writes console_text to standard output, flushes,
// then waits for key_presses key presses.  Log sink: writes log_text to the
// log instead and does not wait.  A null text writes nothing.
void ReportDiagnostic(DiagnosticSink sink, const char* console_text,
                      int key_presses, const char* log_text);

// A note about the run that is not part of its specified output (refused
// input records and the like): on standard error, and in the log as well
// when there is one.  Never waits.
void ReportNote(DiagnosticSink sink, const char* text);

// A failure that ends or spoils the run: on standard output (the user's
// console, also under mpirun), and in the log as well when there is one.
void ReportFailure(DiagnosticSink sink, const char* text);

}  // namespace sdcodes
