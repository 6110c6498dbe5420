/*
 * Passes a run's diagnostics on with its log file, which decides between process log and console.
 */
#include "run/console.h"

#include "run/generator_state.h"
#include "run/progress.h"

namespace sdcodes {

void ReportDiagnostic(const GeneratorState& s, const char* console_text,
                      int key_presses, const char* log_text) {
  // The log_file argument selects the other overload, so this does not recurse.
  ReportDiagnostic(s.run.log_file, console_text, key_presses, log_text);
}

void ReportNote(const GeneratorState& s, const char* text) {
  // Earlier buffered output must appear before the note.
  std::fflush(stdout);
  EndProgressLine();  // a note must not continue the progress line
  ReportNote(s.run.log_file, text);
}

void ReportFailure(const GeneratorState& s, const char* text) {
  ReportFailure(s.run.log_file, text);
}

}  // namespace sdcodes
