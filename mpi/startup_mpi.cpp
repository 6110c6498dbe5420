// Start-up of the MPI programs up to the broadcast of the run parameters:
// the configuration file, the check of the input file at the master, the
// per-process log and the abandon path.
//
// The configuration file is looked up in the working directory first, then
// in /etc/sdcodes/.  Its lines are read whole: a line longer than the room
// its text has is refused with a message (nothing is cut off silently), so
// that the paths built from it can never be wrong without the user knowing.
#include <mpi.h>

#include <climits>
#include <cstdarg>
#include <cstring>

#include "mpi/mpi_process.h"
#include "run/exit_status.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/numbers.h"
#include "run/output_files.h"
#include "state/config.h"

namespace sdcodes {

namespace {

constexpr const char* kConfigName = kDistance6 ? "menuMPI6" : "menuMPI4";
constexpr const char* kConfigDirectory = "/etc/sdcodes/";

enum class LineResult { kRead, kMissing, kTooLong };

// Reads one whole line (up to its line feed, which is dropped, or the end of
// the file) into out, which has room for limit characters and the end mark.
// A carriage return right before the line feed is dropped too: a file saved
// with Windows line ends means the same paths.  A line that cannot be read
// at all (end of file) gives the empty text.
LineResult ReadConfigLine(std::FILE* in, char* out, int limit) {
  out[0] = '\0';
  int c = std::getc(in);
  if (c == EOF) return LineResult::kMissing;
  int length = 0;
  bool too_long = false;
  bool carriage_return = false;  // the last character read was a '\r'
  for (; c != EOF && c != '\n'; c = std::getc(in)) {
    if (carriage_return) {  // a '\r' inside the line is part of it
      if (length < limit) out[length] = '\r'; else too_long = true;
      ++length;
      carriage_return = false;
    }
    if (c == '\r') {
      carriage_return = true;
      continue;
    }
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

// One integer item of the configuration file.  kEnd (the file ends before
// it) keeps the default and writes nothing.  A number out of range gets the
// item's message; text that is not a number abandons the run as well, with a
// message naming the item (its default would silently stand in for what the
// user meant, and no later item could be read).
struct ConfigItem {
  const char* name;           // for the message about text that is not a number
  const char* range_message;  // "Proces%d: ... is not valid! \n"
  const char* echo;           // the log line of an accepted value
  std::int64_t low, high;
};

// Returns true when the item's value was read and lies in range.
bool ReadConfigItem(GeneratorState& s, MpiProcess& p, std::FILE* config,
                    const char* config_path, const ConfigItem& item, bool& stop,
                    int& value) {
  if (stop) return false;
  switch (ReadNumber(config, item.low, item.high, value)) {
    case NumberStatus::kRead:
      Log(s, item.echo, value);
      return true;
    case NumberStatus::kOutOfRange:
      SayAndLog(s, item.range_message, p.rank);
      p.ok = false;
      p.cause = kExitMpiConfigInvalid;
      return false;
    case NumberStatus::kNotANumber:
      SayAndLog(s, "Proces%d: %s in %s is not a whole number; the run is abandoned.\n",
                p.rank, item.name, config_path);
      p.ok = false;
      p.cause = kExitMpiConfigInvalid;
      stop = true;
      return false;
    case NumberStatus::kEnd:
      stop = true;
      return false;
  }
  return false;
}

// The integer items of the configuration file, in their fixed order.  Every
// item is examined even after a value out of range.
void ReadConfiguration(GeneratorState& s, MpiProcess& p, std::FILE* config,
                       const char* config_path) {
  bool stop = false;
  int value = 0;
  if constexpr (kDistance6) {
    const ConfigItem dimension{"The dimension for augmentation (item 3)",
                               "Proces%d: DIMENSION is not valid! \n",
                               "Dimension for augmentation:%d\n", 4, 21};
    if (ReadConfigItem(s, p, config, config_path, dimension, stop, value)) {
      s.run.target_dimension = value;
    }
  }
  const int first = kDistance6 ? 4 : 3;  // the item number of the size
  char names[3][64];
  std::snprintf(names[0], sizeof names[0], "The size of interval (item %d)", first);
  std::snprintf(names[1], sizeof names[1], "The interval (item %d)", first + 1);
  std::snprintf(names[2], sizeof names[2], "Print matrices (item %d)", first + 2);
  const ConfigItem size{names[0], "Proces%d: SIZE OF INTERVAL is not valid! \n",
                        "SIZE OF INTERVAL:%d\n", 1, INT_MAX};
  if (ReadConfigItem(s, p, config, config_path, size, stop, value)) s.run.interval_size = value;
  const ConfigItem interval{names[1], "Proces%d: INTERVAL is not valid! \n",
                            "INTERVAL:%d\n", 1, INT_MAX};
  if (ReadConfigItem(s, p, config, config_path, interval, stop, value)) {
    s.run.interval_number = value;
  }
  const ConfigItem print{names[2], "Proces%d: Print mat param is not valid! \n",
                         kDistance6 ? "PRINT MAT:%d\n\n" : "PRINT MAT:%d\n", 0, 1};
  if (ReadConfigItem(s, p, config, config_path, print, stop, value)) {
    s.run.print_matrices = value != 0;
  }
}

// Reads the input file up to its first usable record (the scanner of
// run/input_file.h, the same rules as every other reader) and takes the
// run's dimension and length from it.  Each record refused before it is
// logged with the format message and its reason.
bool CheckInputFile(GeneratorState& s, MpiProcess& p) {
  std::FILE* in = nullptr;
  int error = 0;
  const InputOpen opened = OpenInputFile(p.input_path, in, error);
  if (opened != InputOpen::kOpened) {
    char why[kMaxPath + 100];
    DescribeInputOpen(opened, error, p.input_path, why, sizeof why);
    if (opened == InputOpen::kNotFound) SayAndLog(s, "Process0: INPUT FILE IS NOT FOUND\n\n");
    SayAndLog(s, "Proces%d: the input file %s.\n", p.rank, why);
    p.cause = kExitInputUnreadable;
    return false;
  }
  RecordScan scan = StartScan(in, kProgramRecordRules);
  GeneratorMatrix record;
  RecordStatus status;
  bool found = false;
  while (!found && NextRecord(scan, record, status)) {
    if (!RecordUsable(status)) Log(s, "\t   ERROR: INCORRECT FORMAT IN FILE\n\n");
    ReportRecord(s, scan, status);
    found = RecordUsable(status);
  }
  std::fclose(in);
  if (!found) {
    ReportScanSummary(s, scan);
    if (scan.records == 0) {
      SayAndLog(s, "Proces%d: THE INPUT FILE %s HOLDS NO MATRIX (no record starts "
                   "with \"?\")!\n",
                p.rank, p.input_path);
    } else {
      SayAndLog(s, "Proces%d: THE INPUT FILE %s HOLDS NO USABLE MATRIX: none of its "
                   "%d records is a self-dual [2k, k] code with %d <= k <= %d (the "
                   "log names the faults)!\n",
                p.rank, p.input_path, scan.records, kProgramRecordRules.min_k,
                kProgramRecordRules.max_k);
    }
    p.ok = false;
    p.cause = kExitBadInput;
    return false;
  }
  const int k = record.k;
  const int n = record.n;
  p.first_usable_record = scan.records;
  Log(s, "The codes from input file has parameters: k= %d, n=%d\n", k, n);
  s.run.current_matrix.k = k;
  s.run.current_matrix.n = n;
  p.k = k;
  p.n = n;
  p.ok = true;
  if constexpr (kDistance6) {
    if (k < s.run.target_dimension) {
      p.dimension_accepted = true;
    } else {
      Log(s, "\t   ERROR: DIMENSION IS NOT VALID\n\n");
      Say("Proces%d: the codes of %s have dimension k= %d, not below the dimension "
          "for augmentation %d; the run is abandoned.\n",
          p.rank, p.input_path, k, s.run.target_dimension);
      p.dimension_accepted = false;
      p.cause = kExitBadInput;
    }
  } else {
    SetTargetDimension(s, k + kStepDimension);
    Log(s, "Dimension for augmentaion k = %d \n\n", k + kStepDimension);
    p.dimension_accepted = true;
  }
  return p.ok && p.dimension_accepted;
}

// No process of the run may truncate the input on opening its files: the
// logs (first_kind 4, before the master opens its own) and the output files
// (first_kind 0, once the interval is known) of every rank are compared
// with the input.
bool InputIsNoOutput(GeneratorState& s, MpiProcess& p, int first_kind) {
  char name[kMaxPath + 64];
  for (int rank = 0; rank < p.size; ++rank) {
    for (int kind = first_kind; kind <= 4; ++kind) {
      if (kind < 4) {
        if (!RunFileName(name, sizeof name, p.directory, rank, s.run.interval_number, kind)) {
          continue;
        }
      } else {
        std::snprintf(name, sizeof name, "%scpu%d_my_console.txt", p.directory, rank);
      }
      // Compressed, the M and S files carry the suffix .zst (OpenRunFiles).
      const bool compressed = s.run.run_files.compress && kind < kRunFileR;
      if (compressed) std::strncat(name, ".zst", sizeof name - 1 - std::strlen(name));
      if (SameFile(p.input_path, name)) {
        SayAndLog(s, "Proces%d: THE INPUT FILE %s IS THE FILE %s THAT PROCESS %d "
                     "WRITES; the run is abandoned before anything is overwritten.\n",
                  p.rank, p.input_path, name, rank);
        p.cause = kExitInputIsOutput;
        return false;
      }
    }
  }
  return true;
}

void CloseLog(GeneratorState& s) {
  if (s.run.log_file != nullptr) std::fclose(s.run.log_file);
  s.run.log_file = nullptr;
}

}  // namespace

void Log(GeneratorState& s, const char* format, ...) {
  if (s.run.log_file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(s.run.log_file, format, args);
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
  s.run.log_file = std::fopen(path, "w");
  if (s.run.log_file == nullptr) {
    Say("Proces%d: THE LOG FILE %s CANNOT BE CREATED!\n", p.rank, path);
    return false;
  }
  return true;
}

namespace {

// The configuration file, with lines 1 and 2 read into p.directory and
// p.file_name and p.input_path composed; the stream stands at the integer
// items.  Null after a message (and p.cause) when there is none or a line
// is refused.
std::FILE* OpenConfiguration(MpiProcess& p, const char*& config_path) {
  // The configuration file: working directory first, then /etc/sdcodes/
  // (static: config_path points into it).
  static char places[2][kMaxPath + 1];
  std::snprintf(places[0], sizeof places[0], "%s", kConfigName);
  std::snprintf(places[1], sizeof places[1], "%s%s", kConfigDirectory,
                kConfigName);
  std::FILE* config = nullptr;
  for (const char* place : places) {
    int error = 0;
    const InputOpen opened = OpenInputFile(place, config, error);
    if (opened == InputOpen::kNotFound) continue;
    if (opened != InputOpen::kOpened) {
      char why[kMaxPath + 100];
      DescribeInputOpen(opened, error, place, why, sizeof why);
      Say("Proces%d: THE CONFIGURATION FILE %s!\n", p.rank, why);
      p.cause = kExitMpiConfigMissing;
      return nullptr;
    }
    config_path = place;
    break;
  }
  if (config == nullptr) {
    Say("Proces%d: FILE NOT FOUND: ./%s or %s \n", p.rank, places[0], places[1]);
    p.cause = kExitMpiConfigMissing;
    return nullptr;
  }

  // Lines 1 and 2: the directory text and the input file name.
  p.cause = kExitMpiConfigInvalid;
  if (ReadConfigLine(config, p.directory, kMaxDirectoryText) == LineResult::kTooLong) {
    Say("Proces%d: THE DIRECTORY TEXT (line 1 of %s) IS LONGER THAN %d "
        "CHARACTERS!\n",
        p.rank, config_path, kMaxDirectoryText);
    std::fclose(config);
    return nullptr;
  }
  if (ReadConfigLine(config, p.file_name, kMaxFileName) == LineResult::kTooLong) {
    Say("Proces%d: THE INPUT FILE NAME (line 2 of %s) IS LONGER THAN %d "
        "CHARACTERS!\n",
        p.rank, config_path, kMaxFileName);
    std::fclose(config);
    return nullptr;
  }
  if (!ComposePath(p.input_path, p.directory, p.file_name)) {
    Say("Proces%d: THE PATH OF THE INPUT FILE IS LONGER THAN %d CHARACTERS!\n",
        p.rank, kMaxPath);
    std::fclose(config);
    return nullptr;
  }
  p.cause = kExitSuccess;
  return config;
}

}  // namespace

bool MasterStartUp(GeneratorState& s, MpiProcess& p, std::FILE* flag_items) {
  p.cause = kExitSuccess;
  // From the command line, the directory text and the input path are given
  // and the items come as text in the configuration file's form.
  const char* config_path = "the command line";
  std::FILE* config = flag_items != nullptr ? flag_items : OpenConfiguration(p, config_path);
  if (config == nullptr) return false;
  std::FILE* input = nullptr;
  int error = 0;
  const InputOpen opened = OpenInputFile(p.input_path, input, error);
  if (opened != InputOpen::kOpened) {
    char why[kMaxPath + 100];
    DescribeInputOpen(opened, error, p.input_path, why, sizeof why);
    // One write for both lines: mpirun interleaves the ranks' output between
    // writes, and the second line explains the first.
    Say("Proces%d: INPUT FILE IS NOT FOUND, OR DIR PATH IS NOT VALID!\n"
        "Proces%d: the input file %s (lines 1 and 2 of %s).\n",
        p.rank, p.rank, why, config_path);
    std::fclose(config);
    p.cause = kExitInputUnreadable;
    return false;
  }

  if (!InputIsNoOutput(s, p, 4)) {
    std::fclose(input);
    std::fclose(config);
    return false;
  }
  if (!OpenProcessLog(s, p)) {
    std::fclose(input);
    std::fclose(config);
    p.cause = kExitMpiLogCreate;
    return false;
  }
  Log(s, kDistance6 ? "Program for generation of binary self-dual codes\n\n"
                    : "Program for generation of binary self-dual codes for "
                      "minimum distance=4  \n\n");
  Log(s, "Hello from process %d:\n", p.rank);
  Log(s, "Input file: %s\n", p.input_path);  // the directory text and the name
  std::fclose(input);

  ReadConfiguration(s, p, config, config_path);
  std::fclose(config);
  SetTargetDimension(s, s.run.target_dimension);

  const bool go_on = p.ok && CheckInputFile(s, p) && InputIsNoOutput(s, p, 0);
  if (!go_on) {
    if (p.cause == kExitSuccess) p.cause = kExitBadInput;
    CloseLog(s);
  } else {
    std::fflush(s.run.log_file);
  }
  return go_on;
}

void BroadcastParameters(MpiProcess& p, RunParameters& parameters) {
  MPI_Barrier(MPI_COMM_WORLD);
  MPI_Bcast(p.directory, kDirectoryBlock, MPI_CHAR, 0, MPI_COMM_WORLD);
  MPI_Barrier(MPI_COMM_WORLD);
  MPI_Bcast(&parameters, 5, MPI_INT, 0, MPI_COMM_WORLD);
  p.directory[kDirectoryBlock - 1] = '\0';
  // Not part of the parameters: why the master abandoned the run, so that
  // every rank ends with the same exit status (0 when the run goes on).
  int cause = p.cause;
  MPI_Bcast(&cause, 1, MPI_INT, 0, MPI_COMM_WORLD);
  p.cause = cause;
}

}  // namespace sdcodes
