// The input matrix file: records start at every '?'.
//
// One scanner reads the file for every purpose (the menu's count, the
// console run, the MPI master's check and its distribution, and the list
// reader of `sdcodes check`, merge and export), so what the menu counts and
// shows is exactly what a run uses, and a record the tool calls malformed
// is one the programs refuse.
#pragma once

#include <cstdint>
#include <cstdio>

#include "run/generator_state.h"

namespace sdcodes {

// What became of one record.
enum class RecordStatus {
  kComplete,           // self-dual [I | B]; used as read
  kConverted,          // self-dual, not [I | B]; used in an equivalent [I | B]
  kTruncated,          // end of file inside the record
  kBadHeader,          // the dimension or the length is not a number
  kOutOfRange,         // not n = 2k with k in the program's range
  kMismatch,           // k differs from that of the first usable record
  kBadRow,             // a row with fewer than n entries, or not 0/1 in them
  kLongRow,            // a row line with more than its n entries
  kDependent,          // the rows are linearly dependent
  kNotSelfOrthogonal,  // the rows do not span a self-orthogonal code
};

inline bool RecordUsable(RecordStatus status) {
  return status == RecordStatus::kComplete || status == RecordStatus::kConverted;
}

// The dimensions a program handles: the distance-4 programs extend to
// k + 2 <= 21, the distance-6 programs to at most 21 > k.
struct RecordRules {
  int min_k;
  int max_k;
};
inline constexpr RecordRules kProgramRecordRules{2, kMaxInputDimension};
// The codes a list of the programs' output may hold: [2, 1] up to [42, 21].
inline constexpr RecordRules kListRecordRules{1, kMaxTargetDimension};
// The rest of a header line after the two numbers is kept up to this many
// bytes (an M file writes " 2 <serial> <|Aut|>" there: at most about 80).
inline constexpr int kHeaderRestLimit = 160;
// The first this many refused or converted records are named one by one;
// the rest only in the count that ends the scan.
inline constexpr int kListedRecords = 10;

// One pass over an input file.
struct RecordScan {
  std::FILE* in;
  RecordRules rules;
  int expected_k;  // 0 until the first usable record sets it (or preset)
  int records;     // records begun so far (every '?' the scan meets)
  int refused;
  int converted;
  int listed;      // messages written so far
  int unlisted;    // messages left out after the first kListedRecords
  // What the last record's message needs.
  std::int64_t k;
  std::int64_t n;
  int bad_row;     // kBadRow, kLongRow: 1-based row and column of the fault
  int bad_column;  // and the character found there (EOF for a line end)
  int bad_char;
  // Where the scan stands, for a reader that names lines: the 1-based line
  // of the next character, and the line of the last record's '?'.
  int line;
  int header_line;
  int header_line_feeds;  // line feeds inside the two header numbers
  // The rest of the last header line (without its line feed), the first
  // kHeaderRestLimit bytes; header_rest_cut when it was longer.
  char header_rest[kHeaderRestLimit + 1];
  int header_rest_length;
  bool header_rest_cut;
};

RecordScan StartScan(std::FILE* in, RecordRules rules, int expected_k = 0);

// Moves to the next '?' and reads the record after it.  False at the end of
// the file.  A usable record is stored in m (rows 0..k-1, columns 0..n-1,
// k, n); m is not touched otherwise.  A header is a dimension and a length
// (numbers as run/numbers.h reads them) and the ignored rest of its line;
// each row line holds n characters 0 or 1 and nothing after them but
// blanks (space, tab, the carriage return of a Windows line end): a row
// with an entry too many is a typing error, not a row to cut short.  A record
// that is refused ends where its fault is found: a short row does not take
// the next line as its continuation, and a '?' where an entry should be
// begins the next record.
bool NextRecord(RecordScan& scan, GeneratorMatrix& m, RecordStatus& status);

// The message for the record just read (nothing for kComplete), naming its
// number: on standard error, and in the log of an MPI process.  Only the
// first kListedRecords are written.
void ReportRecord(GeneratorState& s, RecordScan& scan, RecordStatus status);

// The text of one record after its '?': the header and the row lines, by
// the rules of NextRecord, into rows[0..k-1] (column j of a row of length n
// is bit n-1-j).  kComplete when the text is that of a record of the rules'
// range (and of expected_k, when set); the code itself is not looked at.
// A reader with rules of its own for the text between records (the list
// reader) consumes the '?' and calls this.
RecordStatus ReadRecordText(RecordScan& scan, Word* rows);

// One character through the scan (it counts the lines), and its return
// (only a character other than a line feed).  A scan is its stream's only
// reader: no locking per character.
inline int ScanGet(RecordScan& scan) {
  const int c = getc_unlocked(scan.in);
  if (c == '\n') ++scan.line;
  return c;
}
inline void ScanUnget(RecordScan& scan, int c) { std::ungetc(c, scan.in); }

// Why the last record was refused, without the record's number and
// without a final full stop ("row 2 ends after 3 of its 4 entries"); a
// byte that is not printable is written as its value, never raw.  Empty
// for kComplete and kConverted.
void DescribeRecordFault(const RecordScan& scan, RecordStatus status, char* text, int size);

// After a scan: one line with the numbers of refused and converted records,
// when there were any.
void ReportScanSummary(GeneratorState& s, const RecordScan& scan);

// The counting pass of the console programs.  Every record is read by the
// scanner; the file is accepted when it holds no record at all, or when its
// first record's dimension is a number in [rules.min_k, rules.max_k] and at
// least one record is usable.  Otherwise the format message is printed.
struct InputSurvey {
  bool accepted;
  int records;          // the count shown by the menu
  int first_dimension;  // k of the first usable record (0: none)
  int refused;
  int converted;
};
InputSurvey CountMatrices(std::FILE* in, RecordRules rules);

// Reads in from where it stands and reports every refused or converted
// record (ReportRecord, ReportScanSummary): why a rejected file was refused.
void ReportRecordsOf(GeneratorState& s, std::FILE* in, RecordRules rules);

// s*(i-1) < m <= s*i
bool InInterval(long long m, long long size, long long number);
// c / s rounded up.
int IntervalCount(int count, int size);

}  // namespace sdcodes
