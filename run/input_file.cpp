// The input matrix file.
//
// A record starts at every '?' of the file: a header "k n" (the rest of the
// header line is ignored; the M file puts a serial number and a group order
// there), then k row lines of n entry characters each.  The M file of one
// run therefore reads back as the input of the next.
#include "run/input_file.h"

#include <cinttypes>
#include <cstring>

#include "run/console.h"
#include "run/output_files.h"
#include "run/progress.h"
#include "search/process.h"

namespace {

// Drops characters up to and including the next line feed; false at end of
// file.
bool SkipLine(std::FILE* in) {
  int c;
  while ((c = std::getc(in)) != EOF) {
    if (c == '\n') return true;
  }
  return false;
}

// Consumes one row line the way a stored row would be read: n character
// positions (a line feed among them counts as a position), then the rest of
// the line.  Stores '0'/'1' into row when it is not null.  False when the
// file ends before the n positions are read.
bool ReadRow(std::FILE* in, int n, std::int32_t* row) {
  for (int j = 0; j < n; ++j) {
    const int c = std::getc(in);
    if (c == EOF) return false;
    if (row != nullptr) {
      if (c == '1') row[j] = 1;
      else if (c == '0') row[j] = 0;
    }
  }
  SkipLine(in);  // a last line without its line feed is still complete
  return true;
}

// Reads one "%d"; 1 when read, 0 when the text is not a number, EOF at end.
int ReadInt(std::FILE* in, int& value) {
  return std::fscanf(in, "%d", &value);
}

constexpr int kMaxRecordRows = 21;
constexpr int kMaxRecordColumns = 42;

}  // namespace

namespace {

RecordStatus ReadRecord(GeneratorState& s, std::FILE* in, int expected_k,
                        int expected_n, int& k, int& n) {
  const int rk = ReadInt(in, k);
  if (rk == EOF) return RecordStatus::kTruncated;
  const int rn = rk == 1 ? ReadInt(in, n) : 0;
  if (rn == EOF) return RecordStatus::kTruncated;
  if (rk != 1 || rn != 1) {
    // Nothing tells how many rows follow.  The text after the '?' is left
    // to the caller's scan, so that a following record (the "%d" may have
    // skipped line feeds up to it) is still found.
    return RecordStatus::kBadHeader;
  }
  if (!SkipLine(in)) return k > 0 ? RecordStatus::kTruncated : RecordStatus::kOutOfRange;

  const bool fits = k >= 1 && k <= kMaxRecordRows && n >= 1 && n <= kMaxRecordColumns;
  const bool matches = (expected_k <= 0 || k == expected_k) &&
                       (expected_n <= 0 || n == expected_n);
  if (!fits || !matches) {
    // Consume the record's rows without storing them.
    for (int i = 0; i < k; ++i) {
      if (std::feof(in) || !ReadRow(in, n > 0 ? n : 0, nullptr)) {
        return fits ? RecordStatus::kTruncated : RecordStatus::kOutOfRange;
      }
    }
    return fits ? RecordStatus::kMismatch : RecordStatus::kOutOfRange;
  }

  // Read into a copy so that a record cut short leaves current_matrix as it
  // was; entries a record does not set keep their old values.
  GeneratorMatrix work;
  std::memcpy(work.entries, s.current_matrix.entries, sizeof work.entries);
  for (int i = 0; i < k; ++i) {
    if (!ReadRow(in, n, work.entries[i])) return RecordStatus::kTruncated;
  }
  std::memcpy(s.current_matrix.entries, work.entries, sizeof work.entries);
  s.current_matrix.k = k;
  s.current_matrix.n = n;
  return RecordStatus::kComplete;
}

}  // namespace

RecordStatus ReadMatrixRecord(GeneratorState& s, std::FILE* in, int expected_k,
                              int expected_n) {
  int k = 0;
  int n = 0;
  const RecordStatus status = ReadRecord(s, in, expected_k, expected_n, k, n);
  if (status != RecordStatus::kComplete) {
    ReportRecordProblem(s, status, k, n, expected_k, expected_n);
  }
  return status;
}

void ReportRecordProblem(GeneratorState& s, RecordStatus status, int k, int n,
                         int expected_k, int expected_n) {
  char text[256];
  switch (status) {
    case RecordStatus::kComplete:
      return;
    case RecordStatus::kTruncated:
      std::snprintf(text, sizeof text,
                    "\nRecord %" PRId64 " is cut short by the end of the file; it is "
                    "dropped.\n",
                    s.matrix_number);
      break;
    case RecordStatus::kOutOfRange:
      std::snprintf(text, sizeof text,
                    "\nRecord %" PRId64 " is refused: dimension %d and length %d do "
                    "not fit (1 <= k <= 21, 1 <= n <= 42).\n",
                    s.matrix_number, k, n);
      break;
    case RecordStatus::kBadHeader:
      std::snprintf(text, sizeof text,
                    "\nRecord %" PRId64 " is refused: its header does not give the "
                    "dimension and the length.\n",
                    s.matrix_number);
      break;
    case RecordStatus::kMismatch:
      std::snprintf(text, sizeof text,
                    "\nRecord %" PRId64 " is refused: its parameters [%d, %d] differ "
                    "from those of the first record [%d, %d].\n",
                    s.matrix_number, n, k, expected_n, expected_k);
      break;
  }
  ReportDiagnostic(s, text, 0, text);
}

bool CountMatrices(std::FILE* in, int min_k, int max_k, int& count,
                   int& first_dimension) {
  count = 0;
  bool known = false;
  int c;
  while ((c = std::getc(in)) != EOF) {
    if (c != '?') continue;
    ++count;
    if (known) continue;
    int k = 0;
    if (std::fscanf(in, "%d", &k) != 1 || k < min_k || k > max_k) {
      std::fputs("\t   ERROR: INCORRECT FORMAT IN FILE\n\n", stdout);
      count = 0;
      return false;
    }
    first_dimension = k;
    known = true;
  }
  if (!known) first_dimension = 0;
  return true;
}

bool InInterval(long long m, long long size, long long number) {
  return size * (number - 1) < m && m <= size * number;
}

int IntervalCount(int count, int size) {
  return count / size + (count % size != 0 ? 1 : 0);
}

bool RunInputLoop(GeneratorState& s, const char* file_name) {
  BeginRun(s, file_name, true);
  std::FILE* in = std::fopen(file_name, "r");
  if (in == nullptr) {
    EndRun(s);
    std::printf("\nERROR: the input file \"%s\" cannot be opened again for the "
                "run; no matrix is read.\n",
                file_name);
    std::fflush(stdout);
    return false;
  }
  int first_k = 0;
  int first_n = 0;
  bool have_first = false;
  int c;
  while ((c = std::getc(in)) != EOF) {
    if (c != '?') continue;
    if (StopRequested()) {
      NoteStopBefore(s);
      break;
    }
    ++s.matrix_number;
    if constexpr (kDistance4) WriteTraceLine(s);
    const RecordStatus status = ReadMatrixRecord(s, in, first_k, first_n);
    if (status != RecordStatus::kComplete) continue;  // reported by the reader
    if (!have_first) {
      have_first = true;
      first_k = s.current_matrix.k;
      first_n = s.current_matrix.n;
    }
    if (InInterval(s.matrix_number, s.interval_size, s.interval_number)) {
      std::printf(" %" PRId64 " RRRreadmat \n  ", s.matrix_number);
      std::fflush(stdout);
      BeginInputCode(s);
      ProcessInputCode(s);
      if (!EndInputCode(s)) break;  // stopped: the code's output is dropped
    }
  }
  std::fclose(in);
  EndRun(s);
  return true;
}
