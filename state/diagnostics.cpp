/*
 * Sends messages to a log when there is one, otherwise to the console, where the user may have to
 * press keys. Both pausing functions go through WaitKey, which flushes standard output before it
 * blocks, so the prompt is already visible. No state is kept between calls.
 */
#include "state/diagnostics.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace sdcodes {

bool WaitKey() {
  std::fflush(stdout);
  unsigned char c = 0;
  if (isatty(STDIN_FILENO)) {
    termios old_mode{};
    if (tcgetattr(STDIN_FILENO, &old_mode) == 0) {
      termios raw = old_mode;
      // Only line buffering and echo are switched off; signal keys such as Ctrl-C keep their
      // current setting.
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &raw);
      ssize_t got = read(STDIN_FILENO, &c, 1);
      tcsetattr(STDIN_FILENO, TCSANOW, &old_mode);
      return got == 1;
    }
  }
  // Not a terminal: consume one byte of the piped input through stdio, so
  // that the key presses stay in step with the menu's formatted reads.
  return std::getchar() != EOF;
}

void PauseConsole() {
  std::fputs("Press any key to continue . . . ", stdout);
  WaitKey();
  std::fputs("\n", stdout);
}

void ClearConsole() {
  if (isatty(STDOUT_FILENO)) {
    std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
  }
}

void ReportDiagnostic(DiagnosticSink sink, const char* console_text,
                      int key_presses, const char* log_text) {
  if (sink != nullptr) {
    if (log_text != nullptr) std::fputs(log_text, sink);
    return;
  }
  if (console_text != nullptr) std::fputs(console_text, stdout);
  std::fflush(stdout);
  for (int i = 0; i < key_presses; ++i) {
    // At end of input the remaining presses are skipped, so a piped run does not hang.
    if (!WaitKey()) break;
  }
}

void ReportNote(DiagnosticSink sink, const char* text) {
  // Flushed first so that the note follows earlier output when both streams share a terminal.
  std::fflush(stdout);
  std::fputs(text, stderr);
  if (sink != nullptr) std::fputs(text, sink);
}

void ReportFailure(DiagnosticSink sink, const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  if (sink != nullptr) {
    std::fputs(text, sink);
    std::fflush(sink);
  }
}

}  // namespace sdcodes
