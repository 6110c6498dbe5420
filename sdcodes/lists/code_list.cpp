// The strict reader of M files, over the programs' record scanner.
#include "sdcodes/lists/code_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/input_file.h"
#include "run/input_open.h"

namespace sdcodes {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !IsBlank(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A decimal number without a superfluous leading zero, at most 18 digits.
bool SmallNumber(std::string_view s, long long& value) {
  if (!AllDigits(s) || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return false;
  value = 0;
  for (char c : s) value = value * 10 + (c - '0');
  return true;
}

// " <m> RRRreadmat " of the distance-4 console program, possibly after the
// two blanks that end the previous trace line.
bool IsTraceLine(std::string_view s) {
  const std::vector<std::string_view> f = Fields(s);
  return f.size() == 2 && AllDigits(f[0]) && f[1] == "RRRreadmat";
}

// No line of a list outside its rows is longer than this: a header rest of
// " 2 <serial> <|Aut|>", four weight counts, a trace line, "END".  A longer
// one means the file is not a list (a binary file, a line of NUL bytes), and
// reading stops there, so memory never grows with the length of a line.
constexpr std::size_t kLineLimit = 256;

// Text from a file, fit for a terminal: printable ASCII as it is, a quote
// and a backslash escaped, every other byte as \xHH (never raw, so an ESC
// in a binary file cannot reach the terminal).
std::string Escaped(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7f) {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// Reads the file through the programs' record scanner (run/input_file.h):
// a record's header numbers and rows are read by the rule every program
// uses, so a record is malformed here exactly when a program would refuse
// its text.  What lies around the records (the header's " 2 <serial>
// <|Aut|>", the weight line, trace lines, "END") is checked here, strictly.
// Memory stays proportional to the records, not to the text.
struct Reader {
  CodeList& list;
  int file;
  RecordScan scan;
  const RecordHandler* on_record;  // null: the records go into list.records
  bool ended = false;    // "END" seen
  bool stopped = false;  // a line too long: the rest of the file is not read

  void Problem(int line, const std::string& text) {
    list.problems.push_back({file, line, text});
  }

  enum class LineRead { kLine, kEnd, kTooLong };

  // The rest of the current line, without its line feed, at most kLineLimit
  // bytes; kTooLong as soon as it is longer (the rest is not read).
  LineRead ReadLine(std::string& text) {
    text.clear();
    int c = ScanGet(scan);
    if (c == EOF) return LineRead::kEnd;
    for (; c != EOF && c != '\n'; c = ScanGet(scan)) {
      if (text.size() == kLineLimit) return LineRead::kTooLong;
      text += static_cast<char>(c);
    }
    return LineRead::kLine;
  }

  void TooLong(int line) {
    Problem(line, "line " + std::to_string(line) + " is longer than " +
                      std::to_string(kLineLimit) +
                      " bytes, which no line of a list outside its rows is: the file is not "
                      "read further");
    stopped = true;
  }

  // Drops the lines up to the next one that starts (after blanks) with
  // '?', which stays unread; first the rest of the current line unless the
  // scan stands at the start of a line.  An "END" line on the way is noted.
  void SkipToNextRecord(bool at_line_start) {
    int c = 0;
    if (!at_line_start) {
      while ((c = ScanGet(scan)) != EOF && c != '\n') {
      }
      if (c == EOF) return;
    }
    for (;;) {
      do {
        c = ScanGet(scan);
      } while (c != EOF && IsBlank(static_cast<char>(c)));
      if (c == '?') {
        ScanUnget(scan, c);
        return;
      }
      std::string start;  // enough of the line to tell "END"
      for (; c != EOF && c != '\n'; c = ScanGet(scan)) {
        if (start.size() < 8) start += static_cast<char>(c);
      }
      if (Trim(start) == "END") ended = true;
      if (c == EOF) return;
    }
  }

  // The line of the last character read: the scan stands on the next line
  // once a line feed has been read.
  int LastLine(bool after_line_feed) const {
    return after_line_feed && scan.line > scan.header_line ? scan.line - 1 : scan.line;
  }

  // The record whose '?' has just been read.
  void ReadRecord() {
    CodeRecord r;
    r.file = file;
    r.line = scan.line;
    const int header_line = r.line;
    // Built only for a message: most records have none.
    const auto of = [header_line] {
      return " of the record of line " + std::to_string(header_line);
    };
    const RecordStatus status = ReadRecordText(scan, r.rows.data());
    if (status == RecordStatus::kTruncated) {
      Problem(LastLine(true), "the file ends inside the record of line " +
                                  std::to_string(header_line));
      return;
    }
    if (status != RecordStatus::kComplete) {
      char why[320];
      DescribeRecordFault(scan, status, why, sizeof why);
      const bool row_fault =
          status == RecordStatus::kBadRow || status == RecordStatus::kLongRow;
      const int line = row_fault ? LastLine(scan.bad_char == EOF)
                       : status == RecordStatus::kBadHeader ? scan.line
                                                            : header_line;
      Problem(line, "the record of line " + std::to_string(header_line) + " is refused: " + why);
      // The scan stands where the fault is.  After a line end (a short row,
      // a header of a shape out of range) the next line may begin a record;
      // a '?' where an entry should be begins the next record, as it does
      // for the programs.
      if ((row_fault && scan.bad_char == EOF) || status == RecordStatus::kOutOfRange ||
          status == RecordStatus::kMismatch) {
        SkipToNextRecord(true);
        return;
      }
      const int c = ScanGet(scan);
      if (c == '?') {
        ScanUnget(scan, c);
      } else if (c != EOF) {
        SkipToNextRecord(c == '\n');
      }
      return;
    }
    r.k = static_cast<int>(scan.k);
    r.n = static_cast<int>(scan.n);
    const std::vector<std::string_view> f = Fields(scan.header_rest);
    if (scan.header_line_feeds > 0 || scan.header_rest_cut || f.size() != 3 || f[0] != "2" ||
        !AllDigits(f[1]) || !AllDigits(f[2])) {
      const std::string header = "? " + std::to_string(r.k) + " " + std::to_string(r.n) +
                                 std::string(scan.header_rest);
      Problem(header_line, "header is not \"? k n 2 <serial> <|Aut|>\": \"" +
                               Escaped(Trim(header).substr(0, 80)) + "\"");
      SkipToNextRecord(true);
      return;
    }
    if (f[2][0] == '0') {
      Problem(header_line, "|Aut| \"" + std::string(f[2]) + "\" is not a positive number");
      SkipToNextRecord(true);
      return;
    }
    r.serial = std::string(f[1]);
    r.aut_order = std::string(f[2]);
    std::string counts_text;
    const int line = scan.line;
    switch (ReadLine(counts_text)) {
      case LineRead::kEnd:
        Problem(LastLine(true), "the file ends before the weight counts" + of());
        return;
      case LineRead::kTooLong:
        TooLong(line);
        return;
      case LineRead::kLine:
        break;
    }
    const std::vector<std::string_view> counts = Fields(counts_text);
    bool ok = counts.size() == 4;
    for (std::size_t w = 0; ok && w < 4; ++w) ok = SmallNumber(counts[w], r.weights[w]);
    if (!ok) {
      Problem(line, "the weight counts" + of() + " are not four numbers");
      SkipToNextRecord(true);
      return;
    }
    if (on_record != nullptr) {
      (*on_record)(r);
    } else {
      list.records.push_back(r);
    }
  }

  void Run() {
    std::string text;
    while (!stopped) {
      int c;
      do {
        c = ScanGet(scan);
      } while (c != EOF && IsBlank(static_cast<char>(c)));
      if (c == EOF) break;
      if (c == '\n') continue;  // a blank line
      const int line = scan.line;
      if (c == '?') {
        if (ended) {
          Problem(line, "text after END");
          return;
        }
        ReadRecord();
        continue;
      }
      ScanUnget(scan, c);
      if (ReadLine(text) == LineRead::kTooLong) {
        TooLong(line);
        break;
      }
      const std::string_view trimmed = Trim(text);
      if (IsTraceLine(trimmed)) continue;
      if (ended) {
        Problem(line, "text after END");
        return;
      }
      if (trimmed == "END") {
        ended = true;
        continue;
      }
      Problem(line, "unexpected text outside a record: \"" +
                        Escaped(trimmed.substr(0, 40)) + "\"");
      SkipToNextRecord(true);
    }
    if (!ended && !stopped) {
      list.notes.push_back({file, LastLine(true),
                            "no END line: the run that wrote the file may not have finished"});
    }
  }
};

bool ReadStream(std::FILE* in, const std::string& name, CodeList& list,
                const RecordHandler* on_record) {
  const std::size_t records = list.records.size();
  const std::size_t problems = list.problems.size();
  const std::size_t notes = list.notes.size();
  Reader reader{list, static_cast<int>(list.files.size()), StartScan(in, kListRecordRules),
                on_record};
  list.files.push_back(name);
  reader.Run();
  if (std::ferror(in) != 0) {  // a read error: forget what this file gave
    list.files.pop_back();
    list.records.resize(records);
    list.problems.resize(problems);
    list.notes.resize(notes);
    return false;
  }
  return true;
}

}  // namespace

bool ReadCodeFile(const std::string& path, CodeList& list) {
  std::FILE* in = nullptr;
  int error = 0;
  if (OpenInputFile(path.c_str(), in, error) != InputOpen::kOpened) return false;
  const bool read = ReadStream(in, path, list, nullptr);
  std::fclose(in);
  return read;
}

bool ReadCodeStream(std::FILE* file, const std::string& name, CodeList& list,
                    const RecordHandler& on_record) {
  return ReadStream(file, name, list, &on_record);
}

std::string Place(const CodeList& list, int file, int line) {
  return list.files[static_cast<std::size_t>(file)] + ":" + std::to_string(line);
}

}  // namespace sdcodes
