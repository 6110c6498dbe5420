// The input matrix file.
//
// A record starts at every '?' of the file: a header "k n" (the rest of the
// header line is ignored; the M file puts a serial number and a group order
// there), then k row lines of n entry characters each.  The M file of one
// run therefore reads back as the input of the next.
//
// Every record is checked before it is used: n = 2k with k in the range of
// the program, rows of exactly the characters 0 and 1, linearly independent
// and self-orthogonal rows (run/self_dual.h).  A refused record never
// reaches the search, and it cannot take a following record with it: it
// ends where its fault is found, and the scan for the next '?' goes on from
// there (row lines of 0s and 1s hold no '?', so nothing is lost).
#include "run/input_file.h"

#include <cinttypes>
#include <cstring>

#include "run/console.h"
#include "run/input_open.h"
#include "run/numbers.h"
#include "run/output_files.h"
#include "run/progress.h"
#include "run/self_dual.h"

namespace sdcodes {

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

// Reads one row line of n entries into row (column j is bit n-1-j).  On a
// fault the scan records where it was; a '?' is left unread, since it
// begins the next record.  A last line without its line feed is complete.
RecordStatus ReadRow(RecordScan& scan, int index, int n, Word& row) {
  row = 0;
  for (int j = 0; j < n; ++j) {
    const int c = std::getc(scan.in);
    if (c == '0' || c == '1') {
      if (c == '1') row |= Word{1} << (n - 1 - j);
      continue;
    }
    if (c == EOF) return RecordStatus::kTruncated;
    if (c == '?') std::ungetc(c, scan.in);
    scan.bad_row = index + 1;
    scan.bad_column = j + 1;
    scan.bad_char = c == '\n' ? EOF : c;
    return RecordStatus::kBadRow;
  }
  SkipLine(scan.in);
  return RecordStatus::kComplete;
}

// One header number; kRead, or the status of the record when it is not one.
// The range check follows, with the value as written for the message.
RecordStatus ReadHeaderNumber(std::FILE* in, std::int64_t& value) {
  switch (ReadWideNumber(in, value)) {
    case NumberStatus::kRead:
    case NumberStatus::kOutOfRange:
      return RecordStatus::kComplete;
    case NumberStatus::kNotANumber:
      return RecordStatus::kBadHeader;
    case NumberStatus::kEnd:
      break;
  }
  return RecordStatus::kTruncated;
}

RecordStatus ReadRecord(RecordScan& scan, GeneratorMatrix& m) {
  scan.k = scan.n = -1;
  RecordStatus status = ReadHeaderNumber(scan.in, scan.k);
  if (status == RecordStatus::kComplete) status = ReadHeaderNumber(scan.in, scan.n);
  if (status != RecordStatus::kComplete) return status;
  const bool at_end = !SkipLine(scan.in);

  const std::int64_t k = scan.k;
  const std::int64_t n = scan.n;
  if (k < scan.rules.min_k || k > scan.rules.max_k || n != 2 * k) {
    return RecordStatus::kOutOfRange;
  }
  if (scan.expected_k > 0 && k != scan.expected_k) return RecordStatus::kMismatch;
  if (at_end) return RecordStatus::kTruncated;

  Word rows[kRows];
  for (int i = 0; i < k; ++i) {
    status = ReadRow(scan, i, static_cast<int>(n), rows[i]);
    if (status != RecordStatus::kComplete) return status;
  }
  switch (BringToStandardForm(rows, static_cast<int>(k), static_cast<int>(n))) {
    case CodeCheck::kStandardForm:
      break;
    case CodeCheck::kConverted:
      status = RecordStatus::kConverted;
      break;
    case CodeCheck::kDependent:
      return RecordStatus::kDependent;
    case CodeCheck::kNotSelfOrthogonal:
      return RecordStatus::kNotSelfOrthogonal;
  }
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < n; ++j) {
      m.entries[i][j] = static_cast<std::int32_t>((rows[i] >> (n - 1 - j)) & 1);
    }
  }
  m.k = static_cast<std::int32_t>(k);
  m.n = static_cast<std::int32_t>(n);
  if (scan.expected_k == 0) scan.expected_k = static_cast<int>(k);
  return status;
}

}  // namespace

RecordScan StartScan(std::FILE* in, RecordRules rules, int expected_k) {
  RecordScan scan{};
  scan.in = in;
  scan.rules = rules;
  scan.expected_k = expected_k;
  return scan;
}

bool NextRecord(RecordScan& scan, GeneratorMatrix& m, RecordStatus& status) {
  int c;
  do {
    c = std::getc(scan.in);
    if (c == EOF) return false;
  } while (c != '?');
  ++scan.records;
  status = ReadRecord(scan, m);
  if (status == RecordStatus::kConverted) ++scan.converted;
  if (!RecordUsable(status)) ++scan.refused;
  return true;
}

void ReportRecord(GeneratorState& s, RecordScan& scan, RecordStatus status) {
  if (status == RecordStatus::kComplete) return;
  if (scan.listed >= kListedRecords) {
    ++scan.unlisted;
    return;
  }
  ++scan.listed;
  char text[320];
  const int r = scan.records;
  const long long k = static_cast<long long>(scan.k);
  const long long n = static_cast<long long>(scan.n);
  switch (status) {
    case RecordStatus::kComplete:
      return;
    case RecordStatus::kConverted:
      std::snprintf(text, sizeof text,
                    "Record %d is not in the form [I | B]; the equivalent code "
                    "given by row reduction and a column permutation is used.\n",
                    r);
      break;
    case RecordStatus::kTruncated:
      std::snprintf(text, sizeof text,
                    "Record %d is cut short by the end of the file; it is dropped.\n", r);
      break;
    case RecordStatus::kBadHeader:
      std::snprintf(text, sizeof text,
                    "Record %d is refused: its header does not give the dimension "
                    "and the length as two whole numbers.\n",
                    r);
      break;
    case RecordStatus::kOutOfRange:
      std::snprintf(text, sizeof text,
                    "Record %d is refused: [%lld, %lld] is not a self-dual code "
                    "this program handles ([2k, k] with %d <= k <= %d).\n",
                    r, n, k, scan.rules.min_k, scan.rules.max_k);
      break;
    case RecordStatus::kMismatch:
      std::snprintf(text, sizeof text,
                    "Record %d is refused: its parameters [%lld, %lld] differ from "
                    "those of the first record used [%d, %d].\n",
                    r, n, k, 2 * scan.expected_k, scan.expected_k);
      break;
    case RecordStatus::kBadRow:
      if (scan.bad_char == EOF) {
        std::snprintf(text, sizeof text,
                      "Record %d is refused: row %d ends after %d of its %lld "
                      "entries.\n",
                      r, scan.bad_row, scan.bad_column - 1, n);
      } else {
        const bool printable = scan.bad_char >= 0x21 && scan.bad_char < 0x7f;
        std::snprintf(text, sizeof text,
                      "Record %d is refused: row %d holds %s%c%s (byte %d) in column "
                      "%d; entries are 0 or 1.\n",
                      r, scan.bad_row, printable ? "'" : "", printable ? scan.bad_char : '?',
                      printable ? "'" : "", scan.bad_char, scan.bad_column);
      }
      break;
    case RecordStatus::kDependent:
      std::snprintf(text, sizeof text,
                    "Record %d is refused: its %lld rows are linearly dependent.\n", r, k);
      break;
    case RecordStatus::kNotSelfOrthogonal:
      std::snprintf(text, sizeof text,
                    "Record %d is refused: its rows do not generate a self-dual code "
                    "(a row of odd weight or two rows that are not orthogonal).\n",
                    r);
      break;
  }
  ReportNote(s, text);
}

void ReportScanSummary(GeneratorState& s, const RecordScan& scan) {
  if (scan.refused == 0 && scan.converted == 0) return;
  char text[256];
  std::snprintf(text, sizeof text,
                "Input: %d records, %d refused, %d brought to the form [I | B]%s.\n",
                scan.records, scan.refused, scan.converted,
                scan.unlisted > 0 ? " (only the first messages are shown)" : "");
  ReportNote(s, text);
}

InputSurvey CountMatrices(std::FILE* in, RecordRules rules) {
  InputSurvey survey{};
  RecordScan scan = StartScan(in, rules);
  GeneratorMatrix record;
  RecordStatus status;
  bool first_header_ok = false;
  while (NextRecord(scan, record, status)) {
    if (scan.records == 1) {
      // The first record's dimension decides whether the file is taken at
      // all, whatever the rest of that record holds.
      first_header_ok = status != RecordStatus::kBadHeader &&
                        status != RecordStatus::kTruncated && scan.k >= rules.min_k &&
                        scan.k <= rules.max_k;
    }
    if (RecordUsable(status) && survey.first_dimension == 0) {
      survey.first_dimension = record.k;
    }
  }
  survey.records = scan.records;
  survey.refused = scan.refused;
  survey.converted = scan.converted;
  survey.accepted =
      scan.records == 0 || (first_header_ok && survey.first_dimension != 0);
  if (!survey.accepted) {
    std::fputs("\t   ERROR: INCORRECT FORMAT IN FILE\n\n", stdout);
    survey.records = 0;
    survey.first_dimension = 0;
  }
  return survey;
}

void ReportRecordsOf(GeneratorState& s, std::FILE* in, RecordRules rules) {
  RecordScan scan = StartScan(in, rules);
  GeneratorMatrix record;
  RecordStatus status;
  while (NextRecord(scan, record, status)) ReportRecord(s, scan, status);
  ReportScanSummary(s, scan);
}

bool InInterval(long long m, long long size, long long number) {
  return size * (number - 1) < m && m <= size * number;
}

int IntervalCount(int count, int size) {
  return count / size + (count % size != 0 ? 1 : 0);
}

}  // namespace sdcodes
