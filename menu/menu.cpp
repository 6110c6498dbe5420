// The numbered console menu.
//
// Console input is line oriented: a number is read with "%d" and the rest of
// its line is dropped; a file name is one blank-delimited word.  Key presses
// (pauses) are single bytes read without echo.  When standard input ends
// while the menu waits for a number or a name the program ends with status
// 0, so that a scripted session (a pipe) can never spin.
#include "menu/menu.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/console.h"
#include "run/input_file.h"
#include "run/output_files.h"
#include "run/startup.h"

namespace {

constexpr int kNameLimit = 30;
constexpr int kFileDimensionMin = 2;
constexpr int kFileDimensionMax = kDistance4 ? 19 : 20;

struct MenuState {
  char file_name[kNameLimit + 1];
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

// Reads a number with "%d" and drops the rest of the line.  False when no
// number was read; ends the program at end of input.
bool ReadNumber(int& value) {
  std::fflush(stdout);
  const int got = std::scanf("%d", &value);
  if (got == EOF) EndOfInput();
  DropLine();
  return got == 1;
}

void Pause() {
  std::fputs("\nPress <ENTER> to continue\n", stdout);
  WaitKey();
}

void Separator() {
  std::fputs("\n==================================================================", stdout);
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
                  s.interval_number, s.interval_number, s.interval_number,
                  s.interval_number);
    } else {
      std::printf("\t   <Output files are: %dM.txt, %dS.txt, %dR.txt, %dMas.txt>\n\n",
                  s.interval_number, s.interval_number, s.interval_number,
                  s.interval_number);
    }
    m.intervals = IntervalCount(m.count, s.interval_size);
  } else {
    std::FILE* in = std::fopen(m.file_name, "r");
    if (in != nullptr) {
      std::fputs("\nPlease wait a moment while count the matrices! \n\n", stdout);
      int count = 0;
      int dimension = 0;
      if (CountMatrices(in, kFileDimensionMin, kFileDimensionMax, count, dimension)) {
        m.valid = true;
        m.count = count;
        m.file_dimension = dimension;
      } else {
        m.valid = false;
        m.count = 0;
        m.file_name[0] = '\0';
      }
      std::fclose(in);
      return false;
    }
    std::fputs("\t   ERROR: FILE NOT FOUND\n\n", stdout);
    m.intervals = 0;
  }
  int item = 3;
  if constexpr (kDistance6) {
    std::printf("\t3. The dimension of the constructed codes is k= %d \n", s.target_dimension);
    item = 4;
  }
  std::printf("\t%d. The size of the intervals is %d\n", item, s.interval_size);
  if (m.valid) {
    if (m.intervals == 1) {
      std::fputs("\t   <There is 1 interval>\n\n", stdout);
    } else {
      std::printf("\t   <There are %d intervals>\n\n", m.intervals);
    }
  }
  std::printf("\t%d. The program runs for interval: %d\n", item + 1, s.interval_number);
  std::printf("\t%d. Printing the generator matrices: %s\n", item + 2,
              s.print_matrices ? "YES" : "NO");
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
  // The word is read with a bounded width; a character right after the
  // 30th that is not white space means the name was longer.
  char word[kNameLimit + 1];
  const int got = std::scanf("%30s", word);
  if (got == EOF) EndOfInput();
  if (got != 1) word[0] = '\0';
  bool too_long = false;
  if (got == 1 && std::strlen(word) == kNameLimit) {
    const int c = std::getchar();
    if (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' &&
        c != '\f') {
      too_long = true;
    }
    if (c != EOF) std::ungetc(c, stdin);
  }
  DropLine();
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
  std::FILE* in = std::fopen(word, "r");
  if (in == nullptr) {
    std::fputs("\nERROR: FILE NOT FOUND\n", stdout);
    Pause();
    Separator();
    return;
  }
  std::fclose(in);
  m.valid = false;
  m.count = 0;
  s.interval_number = 1;
  s.interval_size = 1000;
  std::memcpy(m.file_name, word, sizeof word);
  Separator();
}

void ChangeSize(GeneratorState& s, const MenuState& m) {
  std::fputs("\nEnter the size of one interval:", stdout);
  int size = 0;
  if (!ReadNumber(size)) {
    std::fputs("\nERROR: ENTER CORRECT VALUE!\n", stdout);
    Pause();
  } else if (size < 1 || size > m.count) {
    std::fputs("\nERROR: ENTER CORRECT VALUE!", stdout);
    std::printf("\nThe size must be between 1 and %d\n", m.count);
    Pause();
  } else {
    s.interval_size = size;
    s.interval_number = 1;
  }
  Separator();
}

void ChangeInterval(GeneratorState& s, const MenuState& m) {
  std::printf("\nEnter number [1..%d] for interval: ", m.intervals);
  int number = 0;
  if (ReadNumber(number) && number >= 1 && number <= m.intervals) {
    s.interval_number = number;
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
  if (!ReadNumber(t)) {
    std::fputs("\nERROR: ENTER CORRECT VALUE!\n", stdout);
    Pause();
  } else if (t < lowest || t > 21) {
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
  if (kDistance6 && s.target_dimension <= m.file_dimension) {
    // The extension recursion stops only when it reaches the target, so the
    // target must lie above the dimension of the input codes.
    std::printf("\nERROR: The dimension of the constructed codes (k= %d) must exceed "
                "the dimension of the input codes (k= %d).\nChoose it again in 3.\n",
                s.target_dimension, m.file_dimension);
    Pause();
    Separator();
    Separator();
    return;
  }
  RunGeneration(m.file_name);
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
    if (!ReadNumber(choice)) {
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
      s.print_matrices = !s.print_matrices;
      Separator();
    } else if (choice == 6 + shift) {
      std::fputs("\n\n=====About======\n\n", stdout);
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

void RunGeneration(const char* file_name) {
  GeneratorState& s = GlobalState();
  std::fputs("Go\n", stdout);
  std::fflush(stdout);
  if (!PrepareRun(s)) {
    std::exit(1);  // the run never goes on without its working storage
  }
  if (!OpenRunFiles(s, "", -1)) {
    std::exit(1);
  }
  const bool read = RunInputLoop(s, file_name);
  WriteRunReport(s);
  ReleaseRun(s);
  if (!read) {
    std::fflush(stdout);
    std::exit(1);
  }
  std::fputs("it=find(6)\n", stdout);
  WaitKey();
  WaitKey();
  std::fflush(stdout);
  std::exit(0);
}
