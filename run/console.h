// The diagnostics of a run: the sink of state/diagnostics.h chosen by the
// run's record (a RunState whose log_file is open is an MPI process).
#pragma once

#include "state/diagnostics.h"

namespace sdcodes {

struct GeneratorState;

// ReportDiagnostic, ReportNote and ReportFailure (state/diagnostics.h) into
// the sink of the run of s: its process log, or the console.
void ReportDiagnostic(const GeneratorState& s, const char* console_text,
                      int key_presses, const char* log_text);
void ReportNote(const GeneratorState& s, const char* text);
void ReportFailure(const GeneratorState& s, const char* text);

}  // namespace sdcodes
