#include "run/console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "run/progress.h"

namespace sdcodes {

bool WaitKey() {
  std::fflush(stdout);
  unsigned char c = 0;
  if (isatty(STDIN_FILENO)) {
    termios old_mode{};
    if (tcgetattr(STDIN_FILENO, &old_mode) == 0) {
      termios raw = old_mode;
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

void ReportDiagnostic(GeneratorState& s, const char* console_text,
                      int key_presses, const char* log_text) {
  ReportDiagnostic(s.run.log_file, console_text, key_presses, log_text);
}

void ReportDiagnostic(std::FILE* log_file, const char* console_text,
                      int key_presses, const char* log_text) {
  if (log_file != nullptr) {
    if (log_text != nullptr) std::fputs(log_text, log_file);
    return;
  }
  if (console_text != nullptr) std::fputs(console_text, stdout);
  std::fflush(stdout);
  for (int i = 0; i < key_presses; ++i) {
    if (!WaitKey()) break;
  }
}

void ReportNote(GeneratorState& s, const char* text) {
  std::fflush(stdout);
  EndProgressLine();  // a note must not continue the progress line
  std::fputs(text, stderr);
  if (s.run.log_file != nullptr) std::fputs(text, s.run.log_file);
}

void ReportFailure(GeneratorState& s, const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  if (s.run.log_file != nullptr) {
    std::fputs(text, s.run.log_file);
    std::fflush(s.run.log_file);
  }
}

}  // namespace sdcodes
