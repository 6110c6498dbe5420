// The numbered console menu.
//
// Console input is line oriented: a number is read with "%d" and the rest of
// its line is dropped; a file name is one blank-delimited word.  Key presses
// (pauses) are single bytes read without echo.  When standard input ends
// while the menu waits for a number or a name the program ends with status
// 0, so that a scripted session (a pipe) can never spin.
#include "menu/menu.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/run_loop.h"
#include "app/startup.h"
#include "run/console.h"
#include "run/exit_status.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/numbers.h"
#include "run/output_files.h"
#include "run/summary.h"

namespace sdcodes {

namespace {

constexpr int kNameLimit = 30;

struct MenuState {
  char file_name[kNameLimit + 1];
  // The last file refused by the count: its name is cleared from file_name
  // (the menu then says FILE NOT FOUND), so the note below can say that it
  // exists and why it is not used.
  char refused_name[kNameLimit + 1];
  bool valid;
  int count;
  int file_dimension;
  int intervals;
};

[[noreturn]] void EndOfInput() {
  if (isatty(STDOUT_FILENO)) std::fputs("\n", stdout);
  std::fflush(stdout);
  std::exit(0);
}

void DropLine() {
  int c;
  while ((c = std::getchar()) != '\n' && c != EOF) {
  }
}

// Reads a number (run/numbers.h) in [low, high] and drops the rest of the
// line; ends the program at end of input.
NumberStatus ReadMenuNumber(int& value, std::int64_t low = INT_MIN,
                            std::int64_t high = INT_MAX) {
  std::fflush(stdout);
  const NumberStatus got = ReadNumber(stdin, low, high, value);
  if (got == NumberStatus::kEnd) EndOfInput();
  DropLine();
  return got;
}

void Pause() {
  std::fputs("\nPress <ENTER> to continue\n", stdout);
  WaitKey();
}

void Separator() {
  std::fputs("\n==================================================================", stdout);
}

#ifndef SDCODES_VERSION
#define SDCODES_VERSION "unknown"
#endif

// The About screen: what the program does and where to read more.  On
// standard error: the menu's own transcript stays as it always was.
void About() {
  std::fflush(stdout);
  if constexpr (kDistance4) {
    std::fputs("sdcodes-interactive-d4 " SDCODES_VERSION "\n"
               "Classifies binary self-dual codes by canonical augmentation: every\n"
               "code [2k, k] of the input file is extended once, to [2k+4, k+2], by a\n"
               "word of weight 4 on four new coordinates, and one code of every\n"
               "equivalence class of minimum distance 4 is written.  The mass check at\n"
               "the end compares the sum of A4 n!/|Aut C| with M4(n).\n", stderr);
  } else {
    std::fputs("sdcodes-interactive-d6 " SDCODES_VERSION "\n"
               "Classifies binary self-dual codes by canonical augmentation: every\n"
               "code [2k, k] of the input file is extended step by step, [n, k] to\n"
               "[n+2, k+1], up to the dimension of item 3, and one code of every\n"
               "equivalence class is written.  The mass check at the end compares the\n"
               "sum of n!/|Aut C| with N(n).\n", stderr);
  }
  std::fputs("Files: M (codes), S (one line per code), R (counters), Mas (mass sums).\n"
             "Without arguments this menu; --help lists the flags that replace it.\n"
             "More: the manual page, the README and docs/ of the sources.\n", stderr);
}

// Shows the menu; false when the pass ended after the counting of a file
// (no prompt is shown then).
bool Display(GeneratorState& s, MenuState& m) {
  if constexpr (kDistance4) {
    std::fputs("\n\n\t\tProgram for generation of binary self-dual codes", stdout);
    std::fputs("\n\t\t\t   for minimum distance=4  \n", stdout);
  } else {
    std::fputs("\n\n\t\t<Program for generation of binary self-dual codes>", stdout);
  }
  std::fputs("\n\n", stdout);
  std::fputs("\t1. Start\n", stdout);
  std::fputs("\t2. Change the input file\n", stdout);
  if (m.valid) {
    std::printf("\t    Now the input file is: \"%s\"\n", m.file_name);
    std::printf("\t    The codes has parameters [%d, %d] (Total number = %d)\n",
                2 * m.file_dimension, m.file_dimension, m.count);
    if constexpr (kDistance4) {
      SetTargetDimension(s, m.file_dimension + kStepDimension);
      std::printf("\t    The dimension for augumentaion k = %d \n", m.file_dimension + 2);
      std::printf("\n\t   <Output files are: %dM_d4.txt, %dS_d4.txt, %dR_d4.txt, "
                  "%dMas_d4.txt>\n\n",
                  s.run.interval_number, s.run.interval_number, s.run.interval_number,
                  s.run.interval_number);
    } else {
      std::printf("\t   <Output files are: %dM.txt, %dS.txt, %dR.txt, %dMas.txt>\n\n",
                  s.run.interval_number, s.run.interval_number, s.run.interval_number,
                  s.run.interval_number);
    }
    m.intervals = IntervalCount(m.count, s.run.interval_size);
  } else {
    std::FILE* in = nullptr;
    int error = 0;
    const InputOpen opened = OpenInputFile(m.file_name, in, error);
    if (opened == InputOpen::kOpened) {
      std::fputs("\nPlease wait a moment while count the matrices! \n\n", stdout);
      const InputSurvey survey = CountMatrices(in, kProgramRecordRules);
      if (survey.accepted) {
        m.valid = true;
        m.count = survey.records;
        m.file_dimension = survey.first_dimension;
        if (survey.refused > 0 || survey.converted > 0) {
          std::fflush(stdout);
          std::fprintf(stderr,
                       "Note: of the %d records of \"%s\", the run will refuse %d "
                       "and bring %d to the form [I | B] (it names each).\n",
                       survey.records, m.file_name, survey.refused, survey.converted);
        }
      } else {
        // Why: every record that the run would refuse, on standard error.
        std::fflush(stdout);
        std::rewind(in);
        ReportRecordsOf(s, in, kProgramRecordRules);
        m.valid = false;
        m.count = 0;
        std::memcpy(m.refused_name, m.file_name, sizeof m.file_name);
        m.file_name[0] = '\0';
      }
      std::fclose(in);
      return false;
    }
    if (opened == InputOpen::kNotFound) {
      std::fputs("\t   ERROR: FILE NOT FOUND\n\n", stdout);
      if (m.file_name[0] == '\0' && m.refused_name[0] != '\0') {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "Note: the file \"%s\" exists, but none of its records can be used "
                     "(the messages above say why); item 2 names another file.\n",
                     m.refused_name);
      }
    } else {
      char text[160];
      DescribeInputOpen(opened, error, m.file_name, text, sizeof text);
      std::printf("\t   ERROR: %s\n\n", text);
    }
    m.intervals = 0;
  }
  int item = 3;
  if constexpr (kDistance6) {
    std::printf("\t3. The dimension of the constructed codes is k= %d \n", s.run.target_dimension);
    item = 4;
  }
  std::printf("\t%d. The size of the intervals is %d\n", item, s.run.interval_size);
  if (m.valid) {
    if (m.intervals == 1) {
      std::fputs("\t   <There is 1 interval>\n\n", stdout);
    } else {
      std::printf("\t   <There are %d intervals>\n\n", m.intervals);
    }
  }
  std::printf("\t%d. The program runs for interval: %d\n", item + 1, s.run.interval_number);
  std::printf("\t%d. Printing the generator matrices: %s\n", item + 2,
              s.run.print_matrices ? "YES" : "NO");
  if constexpr (kDistance4) {
    std::fputs("\t6. About the program\n", stdout);
    std::fputs("\t7. Exit\n", stdout);
  } else {
    std::fputs("\t7. About the program \n", stdout);
    std::fputs("\t8. Exit\n", stdout);
  }
  std::fputs("\n\n", stdout);
  std::fputs("\t\tChoose:", stdout);
  return true;
}

void NeedFile(const char* text) {
  std::fputs(text, stdout);
  Pause();
  Separator();
  Separator();
}

void ChangeFile(GeneratorState& s, MenuState& m) {
  std::fputs("\n", stdout);
  std::fputs("Enter input file name:", stdout);
  std::fflush(stdout);
  // The name is the whole line, without the white space around it (blank
  // lines before it are skipped, as a word read would skip them): a name
  // with a blank in it is kept whole, never cut at the blank.
  char word[kNameLimit + 1];
  int c;
  do {
    c = std::getchar();
  } while (c != EOF && std::isspace(c));
  if (c == EOF) EndOfInput();
  int length = 0;
  int kept = 0;  // length without the trailing white space
  for (; c != EOF && c != '\n'; c = std::getchar()) {
    if (length < kNameLimit) word[length] = static_cast<char>(c);
    ++length;
    if (!std::isspace(c)) kept = length;
  }
  const bool too_long = kept > kNameLimit;
  word[kept < kNameLimit ? kept : kNameLimit] = '\0';
  if (word[0] == '\0') {
    std::fputs("\nERROR: Empty string!!\n", stdout);
    Separator();
    return;
  }
  if (too_long) {
    std::fputs("\nERROR: Too long string!!\n", stdout);
    Separator();
    return;
  }
  std::FILE* in = nullptr;
  int error = 0;
  const InputOpen opened = OpenInputFile(word, in, error);
  if (opened != InputOpen::kOpened) {
    if (opened == InputOpen::kNotFound) {
      std::fputs("\nERROR: FILE NOT FOUND\n", stdout);
    } else {
      char text[160];
      DescribeInputOpen(opened, error, word, text, sizeof text);
      std::printf("\nERROR: %s\n", text);
    }
    Pause();
    Separator();
    return;
  }
  std::fclose(in);
  m.valid = false;
  m.count = 0;
  s.run.interval_number = 1;
  s.run.interval_size = 1000;
  std::memcpy(m.file_name, word, sizeof word);
  m.refused_name[0] = '\0';
  Separator();
}

void ChangeSize(GeneratorState& s, const MenuState& m) {
  std::fputs("\nEnter the size of one interval:", stdout);
  int size = 0;
  const NumberStatus got = ReadMenuNumber(size, 1, m.count);
  if (got == NumberStatus::kNotANumber) {
    std::fputs("\nERROR: ENTER CORRECT VALUE!\n", stdout);
    Pause();
  } else if (got == NumberStatus::kOutOfRange) {
    std::fputs("\nERROR: ENTER CORRECT VALUE!", stdout);
    std::printf("\nThe size must be between 1 and %d\n", m.count);
    Pause();
  } else {
    s.run.interval_size = size;
    s.run.interval_number = 1;
  }
  Separator();
}

void ChangeInterval(GeneratorState& s, const MenuState& m) {
  std::printf("\nEnter number [1..%d] for interval: ", m.intervals);
  int number = 0;
  if (ReadMenuNumber(number, 1, m.intervals) == NumberStatus::kRead) {
    s.run.interval_number = number;
  } else {
    std::fputs("\nERROR: ENTER CORRECT VALUE!\n", stdout);
    Pause();
  }
  Separator();
}

void ChangeTargetDimension(GeneratorState& s, const MenuState& m) {
  const int lowest = m.file_dimension + 1;
  std::printf("\nEnter the Main Dimension [%d..21]:", lowest);
  int t = 0;
  const NumberStatus got = ReadMenuNumber(t, lowest, 21);
  if (got == NumberStatus::kNotANumber) {
    std::fputs("\nERROR: ENTER CORRECT VALUE!\n", stdout);
    Pause();
  } else if (got == NumberStatus::kOutOfRange) {
    std::fputs("\nERROR: ENTER CORRECT VALUE!", stdout);
    Pause();
  } else {
    SetTargetDimension(s, t);
  }
  Separator();
}

void Start(GeneratorState& s, const MenuState& m) {
  if (!m.valid) {
    NeedFile("\nYou need to specify correct input file.\n");
    return;
  }
  if (kDistance6 && s.run.target_dimension <= m.file_dimension) {
    // The extension recursion stops only when it reaches the target, so the
    // target must lie above the dimension of the input codes.
    std::printf("\nERROR: The dimension of the constructed codes (k= %d) must exceed "
                "the dimension of the input codes (k= %d).\nChoose it again in 3.\n",
                s.run.target_dimension, m.file_dimension);
    Pause();
    Separator();
    Separator();
    return;
  }
  RunGeneration(m.file_name, m.file_dimension);
}

}  // namespace

void RunMenu() {
  GeneratorState& s = GlobalState();
  MenuState m{};
  std::strcpy(m.file_name, kDistance4 ? "36" : "4_2");
  for (;;) {
    if (!Display(s, m)) {
      Separator();
      continue;
    }
    int choice = 0;
    if (ReadMenuNumber(choice) != NumberStatus::kRead) {
      Separator();
      continue;
    }
    // The items after 2 are numbered one higher in the distance-6 menu,
    // which has the target-dimension item 3.
    const int shift = kDistance6 ? 1 : 0;
    if (choice == 1) {
      Start(s, m);
    } else if (choice == 2) {
      ChangeFile(s, m);
    } else if (kDistance6 && choice == 3) {
      ChangeTargetDimension(s, m);
    } else if (choice == 3 + shift || choice == 4 + shift) {
      if (!m.valid) {
        NeedFile("\nYou need to specify correct input file in 2.\n");
      } else if (choice == 3 + shift) {
        ChangeSize(s, m);
      } else {
        ChangeInterval(s, m);
      }
    } else if (choice == 5 + shift) {
      s.run.print_matrices = !s.run.print_matrices;
      Separator();
    } else if (choice == 6 + shift) {
      std::fputs("\n\n=====About======\n\n", stdout);
      About();
      Pause();
      Separator();
    } else if (choice == 7 + shift) {
      ClearConsole();
      std::fflush(stdout);
      std::exit(0);
    } else {
      Separator();
    }
  }
}

void RunGeneration(const char* file_name, int file_dimension) {
  GeneratorState& s = GlobalState();
  std::fputs("Go\n", stdout);
  std::fflush(stdout);
  if (!PrepareRun(s)) {
    std::exit(kExitAllocation);  // never into the run without its storage
  }
  const ExitStatus opened = OpenRunFiles(s, "", -1, file_name);
  if (opened != kExitSuccess) std::exit(opened);
  const bool read = RunInputLoop(s, file_name, file_dimension);
  WriteRunReport(s);
  ReleaseRun(s);
  std::fflush(stdout);
  if (!read) std::exit(kExitInputUnreadable);
  // A run whose files are incomplete does not end like a complete one: its
  // summary says which file failed, and it exits with kExitOutputWrite.
  if (s.run.run_files.write_failed) std::exit(FinishConsoleRun(s));
  std::fputs("it=find(6)\n", stdout);
  const int status = FinishConsoleRun(s);
  if (status != 0) std::exit(status);  // interrupted: nobody waits for keys
  if (file_dimension == 0) {
    // A file without a usable record (empty, or NUL bytes only): the run
    // read nothing, which a script must not take for a finished run.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the input file %s holds no usable record; nothing was "
                         "classified.\n",
                 kDistance4 ? "sdcodes-interactive-d4" : "sdcodes-interactive-d6", file_name);
  }
  if (isatty(STDIN_FILENO)) {
    std::fflush(stdout);
    std::fputs("Press two keys to end the program.\n", stderr);
  }
  WaitKey();
  WaitKey();
  std::fflush(stdout);
  std::exit(file_dimension == 0 ? kExitBadInput : kExitSuccess);
}

}  // namespace sdcodes
