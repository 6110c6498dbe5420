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

bool IsRowBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// The rest of the header line: kept (bounded) for a reader that parses it,
// dropped whatever its length.  False at end of file.
bool TakeHeaderRest(RecordScan& scan) {
  scan.header_rest_length = 0;
  scan.header_rest_cut = false;
  int c;
  while ((c = ScanGet(scan)) != EOF && c != '\n') {
    if (scan.header_rest_length < kHeaderRestLimit) {
      scan.header_rest[scan.header_rest_length++] = static_cast<char>(c);
    } else {
      scan.header_rest_cut = true;
    }
  }
  scan.header_rest[scan.header_rest_length] = '\0';
  return c != EOF;
}

// Reads one row line of n entries into row (column j is bit n-1-j).  On a
// fault the scan records where it was; a '?' is left unread, since it
// begins the next record.  A last line without its line feed is complete.
// After the entries only blanks may follow: a row with one entry too many
// is refused rather than cut to its first n (it may be a typing error that
// happens to leave a valid row).
RecordStatus ReadRow(RecordScan& scan, int index, int n, Word& row) {
  row = 0;
  for (int j = 0; j < n; ++j) {
    // The hot loop of every reader: one test per entry; the first entry
    // ends as bit n-1.  A line feed here is a fault, counted below.
    const int c = getc_unlocked(scan.in);
    const unsigned bit = static_cast<unsigned>(c - '0');
    if (bit <= 1) {
      row = (row << 1) | bit;
      continue;
    }
    if (c == '\n') ++scan.line;
    if (c == EOF) return RecordStatus::kTruncated;
    if (c == '?') ScanUnget(scan, c);
    scan.bad_row = index + 1;
    scan.bad_column = j + 1;
    scan.bad_char = c == '\n' ? EOF : c;
    return RecordStatus::kBadRow;
  }
  for (int column = n + 1;; ++column) {
    const int c = ScanGet(scan);
    if (c == '\n' || c == EOF) return RecordStatus::kComplete;
    if (IsRowBlank(c)) continue;
    if (c == '?') ScanUnget(scan, c);
    scan.bad_row = index + 1;
    scan.bad_column = column;
    scan.bad_char = c;
    return RecordStatus::kLongRow;
  }
}

// One header number; kComplete, or the status of the record when it is not
// one.  The range check follows, with the value as written for the message.
RecordStatus ReadHeaderNumber(RecordScan& scan, std::int64_t& value) {
  int line_feeds = 0;
  const NumberStatus status = ReadWideNumber(scan.in, value, &line_feeds);
  scan.line += line_feeds;
  scan.header_line_feeds += line_feeds;
  switch (status) {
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

// '?' for a byte that cannot be shown, in quotes otherwise; with its value.
void DescribeByte(int c, char* text, int size) {
  if (c >= 0x21 && c < 0x7f) {
    std::snprintf(text, static_cast<std::size_t>(size), "'%c' (byte %d)", c, c);
  } else {
    std::snprintf(text, static_cast<std::size_t>(size), "byte %d", c);
  }
}

}  // namespace

RecordStatus ReadRecordText(RecordScan& scan, Word* rows) {
  scan.k = scan.n = -1;
  scan.header_line = scan.line;
  scan.header_line_feeds = 0;
  scan.header_rest_length = 0;
  scan.header_rest_cut = false;
  scan.header_rest[0] = '\0';
  RecordStatus status = ReadHeaderNumber(scan, scan.k);
  if (status == RecordStatus::kComplete) status = ReadHeaderNumber(scan, scan.n);
  if (status != RecordStatus::kComplete) return status;
  const bool at_end = !TakeHeaderRest(scan);

  const std::int64_t k = scan.k;
  const std::int64_t n = scan.n;
  if (k < scan.rules.min_k || k > scan.rules.max_k || n != 2 * k) {
    return RecordStatus::kOutOfRange;
  }
  if (scan.expected_k > 0 && k != scan.expected_k) return RecordStatus::kMismatch;
  if (at_end) return RecordStatus::kTruncated;
  for (int i = 0; i < k; ++i) {
    status = ReadRow(scan, i, static_cast<int>(n), rows[i]);
    if (status != RecordStatus::kComplete) return status;
  }
  return RecordStatus::kComplete;
}

namespace {

RecordStatus ReadRecord(RecordScan& scan, GeneratorMatrix& m) {
  Word rows[kRows];
  RecordStatus status = ReadRecordText(scan, rows);
  if (status != RecordStatus::kComplete) return status;
  const int k = static_cast<int>(scan.k);
  const int n = static_cast<int>(scan.n);
  switch (BringToStandardForm(rows, k, n)) {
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
  if (scan.expected_k == 0) scan.expected_k = k;
  return status;
}

}  // namespace

RecordScan StartScan(std::FILE* in, RecordRules rules, int expected_k) {
  RecordScan scan{};
  scan.in = in;
  scan.rules = rules;
  scan.expected_k = expected_k;
  scan.line = 1;
  return scan;
}

bool NextRecord(RecordScan& scan, GeneratorMatrix& m, RecordStatus& status) {
  int c;
  do {
    c = ScanGet(scan);
    if (c == EOF) return false;
  } while (c != '?');
  ++scan.records;
  status = ReadRecord(scan, m);
  if (status == RecordStatus::kConverted) ++scan.converted;
  if (!RecordUsable(status)) ++scan.refused;
  return true;
}

void DescribeRecordFault(const RecordScan& scan, RecordStatus status, char* text, int size) {
  const std::size_t room = static_cast<std::size_t>(size);
  const long long k = static_cast<long long>(scan.k);
  const long long n = static_cast<long long>(scan.n);
  char byte[32];
  text[0] = '\0';
  switch (status) {
    case RecordStatus::kComplete:
    case RecordStatus::kConverted:
      return;
    case RecordStatus::kTruncated:
      std::snprintf(text, room, "it is cut short by the end of the file");
      return;
    case RecordStatus::kBadHeader:
      std::snprintf(text, room,
                    "its header does not give the dimension and the length as two whole "
                    "numbers");
      return;
    case RecordStatus::kOutOfRange:
      std::snprintf(text, room,
                    "[%lld, %lld] is not a self-dual code this program handles ([2k, k] "
                    "with %d <= k <= %d)",
                    n, k, scan.rules.min_k, scan.rules.max_k);
      return;
    case RecordStatus::kMismatch:
      std::snprintf(text, room,
                    "its parameters [%lld, %lld] differ from those of the first record "
                    "used [%d, %d]",
                    n, k, 2 * scan.expected_k, scan.expected_k);
      return;
    case RecordStatus::kBadRow:
      if (scan.bad_char == EOF) {
        std::snprintf(text, room, "row %d ends after %d of its %lld entries", scan.bad_row,
                      scan.bad_column - 1, n);
      } else {
        DescribeByte(scan.bad_char, byte, sizeof byte);
        std::snprintf(text, room, "row %d holds %s in column %d; entries are 0 or 1",
                      scan.bad_row, byte, scan.bad_column);
      }
      return;
    case RecordStatus::kLongRow:
      DescribeByte(scan.bad_char, byte, sizeof byte);
      std::snprintf(text, room,
                    "row %d has more than its %lld entries: %s in column %d (a row line "
                    "holds n entries 0 or 1 and nothing else)",
                    scan.bad_row, n, byte, scan.bad_column);
      return;
    case RecordStatus::kDependent:
      std::snprintf(text, room, "its %lld rows are linearly dependent", k);
      return;
    case RecordStatus::kNotSelfOrthogonal:
      std::snprintf(text, room,
                    "its rows do not generate a self-dual code (a row of odd weight or two "
                    "rows that are not orthogonal)");
      return;
  }
}

void ReportRecord(GeneratorState& s, RecordScan& scan, RecordStatus status) {
  if (status == RecordStatus::kComplete) return;
  if (scan.listed >= kListedRecords) {
    ++scan.unlisted;
    return;
  }
  ++scan.listed;
  char text[400];
  const int r = scan.records;
  if (status == RecordStatus::kConverted) {
    std::snprintf(text, sizeof text,
                  "Record %d is not in the form [I | B]; the equivalent code "
                  "given by row reduction and a column permutation is used.\n",
                  r);
  } else if (status == RecordStatus::kTruncated) {
    std::snprintf(text, sizeof text,
                  "Record %d is cut short by the end of the file; it is dropped.\n", r);
  } else {
    char why[320];
    DescribeRecordFault(scan, status, why, sizeof why);
    std::snprintf(text, sizeof text, "Record %d is refused: %s.\n", r, why);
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
