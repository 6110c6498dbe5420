// Start-up of the MPI programs up to the broadcast of the run parameters:
// the configuration file, the check of the input file at the master, the
// per-process log and the abandon path.
//
// The configuration file is looked up in the working directory first, then
// in /etc/sdcodes/.  Its lines are read whole: a line longer than the room
// its text has is refused with a message (nothing is cut off silently), so
// that the paths built from it can never be wrong without the user knowing.
#include <mpi.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "mpi/mpi_process.h"
#include "run/input_file.h"
#include "state/config.h"

namespace {

constexpr const char* kConfigName = kDistance6 ? "menuMPI6" : "menuMPI4";
constexpr const char* kConfigDirectory = "/etc/sdcodes/";

enum class LineResult { kRead, kMissing, kTooLong };

// Reads one whole line (up to its line feed, which is dropped, or the end of
// the file) into out, which has room for limit characters and the end mark.
// A line that cannot be read at all (end of file) gives the empty text.
LineResult ReadConfigLine(std::FILE* in, char* out, int limit) {
  out[0] = '\0';
  int c = std::getc(in);
  if (c == EOF) return LineResult::kMissing;
  int length = 0;
  bool too_long = false;
  for (; c != EOF && c != '\n'; c = std::getc(in)) {
    if (length < limit) {
      out[length] = static_cast<char>(c);
    } else {
      too_long = true;
    }
    ++length;
  }
  out[length < limit ? length : limit] = '\0';
  if (too_long) {
    out[0] = '\0';
    return LineResult::kTooLong;
  }
  return LineResult::kRead;
}

// The "%d" conversion of the configuration and of the record headers:
// leading white space (line feeds included) is skipped, an optional sign and
// decimal digits follow.  Returns 1 when a number was read, 0 when the next
// text is not a number (it stays unread, so no later number can be read
// either), EOF at the end of the file.  Values beyond the range of int are
// clamped, so they are refused by every range check instead of wrapping.
int ReadInteger(std::FILE* in, int& value) {
  int c;
  do {
    c = std::getc(in);
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return EOF;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = std::getc(in);
  }
  if (c == EOF || !std::isdigit(c)) {
    if (c != EOF) std::ungetc(c, in);
    return 0;
  }
  long long magnitude = 0;
  for (; c != EOF && std::isdigit(c); c = std::getc(in)) {
    if (magnitude <= LLONG_MAX / 100) magnitude = magnitude * 10 + (c - '0');
  }
  if (c != EOF) std::ungetc(c, in);
  if (negative) magnitude = -magnitude;
  if (magnitude > INT_MAX) magnitude = INT_MAX;
  if (magnitude < INT_MIN) magnitude = INT_MIN;
  value = static_cast<int>(magnitude);
  return 1;
}

// The same message on standard output and in the log.
__attribute__((format(printf, 2, 3)))
void SayAndLog(GeneratorState& s, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Say("%s", text);
  Log(s, "%s", text);
}

// The integer items of the configuration file, in their fixed order.  An
// item that cannot be read keeps its default and writes nothing; every item
// is examined even after an error.
void ReadConfiguration(GeneratorState& s, MpiProcess& p, std::FILE* config) {
  int value = 0;
  if constexpr (kDistance6) {
    if (ReadInteger(config, value) == 1) {
      if (value >= 4 && value <= 21) {
        s.target_dimension = value;
        Log(s, "Dimension for augmentation:%d\n", value);
      } else {
        SayAndLog(s, "Proces%d: DIMENSION is not valid! \n", p.rank);
        p.ok = false;
      }
    }
  }
  if (ReadInteger(config, value) == 1) {
    if (value >= 1) {
      s.interval_size = value;
      Log(s, "SIZE OF INTERVAL:%d\n", value);
    } else {
      SayAndLog(s, "Proces%d: SIZE OF INTERVAL is not valid! \n", p.rank);
      p.ok = false;
    }
  }
  if (ReadInteger(config, value) == 1) {
    if (value >= 1) {
      s.interval_number = value;
      Log(s, "INTERVAL:%d\n", value);
    } else {
      SayAndLog(s, "Proces%d: INTERVAL is not valid! \n", p.rank);
      p.ok = false;
    }
  }
  if (ReadInteger(config, value) == 1) {
    if (value == 0 || value == 1) {
      s.print_matrices = value != 0;
      Log(s, kDistance6 ? "PRINT MAT:%d\n\n" : "PRINT MAT:%d\n", value);
    } else {
      SayAndLog(s, "Proces%d: Print mat param is not valid! \n", p.rank);
      p.ok = false;
    }
  }
}

// Scans the input file for its first acceptable record and takes the run's
// dimension and length from it.  A self-dual code has n = 2k, so a first
// record of another length is refused like a malformed one: every matrix
// message has k x n entries and the search builds on n = 2k.
bool CheckInputFile(GeneratorState& s, MpiProcess& p) {
  std::FILE* in = std::fopen(p.input_path, "r");
  if (in == nullptr) {
    Say("Process0: INPUT FILE IS NOT FOUND\n\n");
    return false;
  }
  int stored_dimension = 0;
  bool any_record = false;
  int c;
  while ((c = std::getc(in)) != EOF) {
    if (c != '?') continue;
    any_record = true;
    if (stored_dimension != 0) continue;
    int k = 0;
    int n = 0;
    bool good = false;
    if (ReadInteger(in, k) == 1) {
      stored_dimension = k;
      good = ReadInteger(in, n) == 1 && k >= 2 && k <= kMaxInputDimension && n == 2 * k;
    }
    if (!good) {
      Log(s, "\t   ERROR: INCORRECT FORMAT IN FILE\n\n");
      p.ok = false;
      continue;
    }
    Log(s, "The codes from input file has parameters: k= %d, n=%d\n", k, n);
    s.current_matrix.k = k;
    s.current_matrix.n = n;
    p.k = k;
    p.n = n;
    if constexpr (kDistance6) {
      if (k < s.target_dimension) {
        p.ok = true;
        p.dimension_accepted = true;
      } else {
        Log(s, "\t   ERROR: DIMENSION IS NOT VALID\n\n");
        p.dimension_accepted = false;
      }
    } else {
      SetTargetDimension(s, k + kStepDimension);
      Log(s, "Dimension for augmentaion k = %d \n\n", k + kStepDimension);
      p.ok = true;
      p.dimension_accepted = true;
    }
    break;
  }
  std::fclose(in);
  if (!any_record) {
    SayAndLog(s, "Proces%d: THE INPUT FILE %s HOLDS NO MATRIX (no record starts with \"?\")!\n",
              p.rank, p.input_path);
  }
  return p.ok && p.dimension_accepted;
}

void CloseLog(GeneratorState& s) {
  if (s.log_file != nullptr) std::fclose(s.log_file);
  s.log_file = nullptr;
}

}  // namespace

void Log(GeneratorState& s, const char* format, ...) {
  if (s.log_file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(s.log_file, format, args);
  va_end(args);
}

void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

bool ComposePath(char* out, const char* a, const char* b, const char* c,
                 const char* d) {
  const int written = std::snprintf(out, kMaxPath + 1, "%s%s%s%s", a, b, c, d);
  if (written < 0 || written > kMaxPath) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool OpenProcessLog(GeneratorState& s, const MpiProcess& p) {
  char rank_text[16];
  std::snprintf(rank_text, sizeof rank_text, "%d", p.rank);
  char path[kMaxPath + 1];
  if (!ComposePath(path, p.directory, "cpu", rank_text, "_my_console.txt")) {
    Say("Proces%d: THE NAME OF THE LOG FILE IS LONGER THAN %d CHARACTERS!\n",
        p.rank, kMaxPath);
    return false;
  }
  s.log_file = std::fopen(path, "w");
  if (s.log_file == nullptr) {
    Say("Proces%d: THE LOG FILE %s CANNOT BE CREATED!\n", p.rank, path);
    return false;
  }
  return true;
}

bool MasterStartUp(GeneratorState& s, MpiProcess& p) {
  // The configuration file: working directory first, then /etc/sdcodes/.
  char places[2][kMaxPath + 1];
  std::snprintf(places[0], sizeof places[0], "%s", kConfigName);
  std::snprintf(places[1], sizeof places[1], "%s%s", kConfigDirectory,
                kConfigName);
  std::FILE* config = nullptr;
  const char* config_path = nullptr;
  for (const char* place : places) {
    config = std::fopen(place, "r");
    if (config != nullptr) {
      std::fclose(config);
      config = std::fopen(place, "r");
      config_path = place;
      break;
    }
  }
  if (config == nullptr) {
    Say("Proces%d: FILE NOT FOUND: ./%s or %s \n", p.rank, places[0], places[1]);
    return false;
  }

  // Lines 1 and 2: the directory text and the input file name.
  if (ReadConfigLine(config, p.directory, kMaxDirectoryText) == LineResult::kTooLong) {
    Say("Proces%d: THE DIRECTORY TEXT (line 1 of %s) IS LONGER THAN %d "
        "CHARACTERS!\n",
        p.rank, config_path, kMaxDirectoryText);
    std::fclose(config);
    return false;
  }
  if (ReadConfigLine(config, p.file_name, kMaxFileName) == LineResult::kTooLong) {
    Say("Proces%d: THE INPUT FILE NAME (line 2 of %s) IS LONGER THAN %d "
        "CHARACTERS!\n",
        p.rank, config_path, kMaxFileName);
    std::fclose(config);
    return false;
  }
  if (!ComposePath(p.input_path, p.directory, p.file_name)) {
    Say("Proces%d: THE PATH OF THE INPUT FILE IS LONGER THAN %d CHARACTERS!\n",
        p.rank, kMaxPath);
    std::fclose(config);
    return false;
  }
  std::FILE* input = std::fopen(p.input_path, "r");
  if (input == nullptr) {
    Say("Proces%d: INPUT FILE IS NOT FOUND, OR DIR PATH IS NOT VALID!\n", p.rank);
    std::fclose(config);
    return false;
  }

  if (!OpenProcessLog(s, p)) {
    std::fclose(input);
    std::fclose(config);
    return false;
  }
  Log(s, kDistance6 ? "Program for generation of binary self-dual codes\n\n"
                    : "Program for generation of binary self-dual codes for "
                      "minimum distance=4  \n\n");
  Log(s, "Hello from process %d:\n", p.rank);
  Log(s, "Input file: %s%s\n", p.directory, p.file_name);
  std::fclose(input);

  ReadConfiguration(s, p, config);
  std::fclose(config);
  SetTargetDimension(s, s.target_dimension);

  const bool go_on = p.ok && CheckInputFile(s, p);
  if (!go_on) CloseLog(s);
  else std::fflush(s.log_file);
  return go_on;
}

void BroadcastParameters(MpiProcess& p, RunParameters& parameters) {
  MPI_Barrier(MPI_COMM_WORLD);
  MPI_Bcast(p.directory, kDirectoryBlock, MPI_CHAR, 0, MPI_COMM_WORLD);
  MPI_Barrier(MPI_COMM_WORLD);
  MPI_Bcast(&parameters, 5, MPI_INT, 0, MPI_COMM_WORLD);
  p.directory[kDirectoryBlock - 1] = '\0';
}
