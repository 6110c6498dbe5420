// The strict reader of M files.
#include "sdcodes/lists/code_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <streambuf>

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

// Reads the file line by line (memory stays proportional to the records,
// not to the text); one line of look-ahead.
struct Reader {
  CodeList& list;
  int file;
  std::istream& in;
  const RecordHandler* on_record;  // null: records into list.records
  std::string current;   // the line of number `number`, once read
  int number = 0;        // lines read so far
  bool have = false;     // current holds a line not yet consumed

  // The next line without consuming it; false at the end of the file.
  bool Peek() {
    if (have) return true;
    if (!std::getline(in, current)) return false;
    ++number;
    have = true;
    return true;
  }
  void Consume() { have = false; }

  void Problem(int line, const std::string& text) {
    list.problems.push_back({file, line, text});
  }

  // Reads the record whose header line has just been consumed; on a
  // problem, reports it and stops before the next line that could start
  // another record.
  void ReadRecord(std::string_view header_text, int header_line) {
    CodeRecord r;
    r.file = file;
    r.line = header_line;
    const std::vector<std::string_view> f = Fields(header_text);
    long long k = 0, n = 0;
    if (f.size() != 6 || f[0] != "?" || !SmallNumber(f[1], k) ||
        !SmallNumber(f[2], n) || f[3] != "2" || !AllDigits(f[4]) ||
        !AllDigits(f[5])) {
      Problem(header_line,
              "header is not \"? k n 2 <serial> <|Aut|>\": \"" +
                  std::string(Trim(header_text)) + "\"");
      SkipToNextRecord();
      return;
    }
    if (k < 1 || k > kMaxDimension || n < 1 || n > kMaxLength) {
      Problem(header_line, "dimension " + std::string(f[1]) + " or length " +
                               std::string(f[2]) + " out of range (k 1.." +
                               std::to_string(kMaxDimension) + ", n 1.." +
                               std::to_string(kMaxLength) + ")");
      SkipToNextRecord();
      return;
    }
    if (f[5][0] == '0') {
      Problem(header_line, "|Aut| \"" + std::string(f[5]) + "\" is not a positive number");
      SkipToNextRecord();
      return;
    }
    r.k = static_cast<int>(k);
    r.n = static_cast<int>(n);
    r.serial = std::string(f[4]);
    r.aut_order = std::string(f[5]);
    for (int i = 0; i < r.k; ++i) {
      if (!Peek()) {
        Problem(number, "the file ends inside the record of line " +
                          std::to_string(header_line) + " (row " +
                          std::to_string(i + 1) + " of " + std::to_string(r.k) + ")");
        return;
      }
      const int line = number;
      const std::string_view row = Trim(current);
      bool ok = static_cast<long long>(row.size()) == n;
      Word w = 0;
      for (std::size_t j = 0; ok && j < row.size(); ++j) {
        if (row[j] != '0' && row[j] != '1') ok = false;
        w = (w << 1) | static_cast<Word>(row[j] == '1');
      }
      if (!ok) {
        Problem(line, "row " + std::to_string(i + 1) + " of the record of line " +
                          std::to_string(header_line) + " is not " +
                          std::to_string(n) + " characters 0/1");
        SkipToNextRecord();
        return;
      }
      r.rows[i] = w;
      Consume();
    }
    if (!Peek()) {
      Problem(number, "the file ends before the weight counts of the record of line " +
                          std::to_string(header_line));
      return;
    }
    const int line = number;
    const std::vector<std::string_view> counts = Fields(current);
    bool ok = counts.size() == 4;
    for (std::size_t w = 0; ok && w < 4; ++w) ok = SmallNumber(counts[w], r.weights[w]);
    if (!ok) {
      Problem(line, "the weight counts of the record of line " +
                        std::to_string(header_line) + " are not four numbers");
      SkipToNextRecord();
      return;
    }
    Consume();
    if (on_record != nullptr) {
      (*on_record)(r);
    } else {
      list.records.push_back(r);
    }
  }

  // Drops lines up to the next one that starts a record.
  void SkipToNextRecord() {
    while (Peek() && Trim(current).substr(0, 1) != "?") Consume();
  }

  void Run() {
    bool ended = false;
    while (Peek()) {
      const std::string line_text = current;
      const std::string_view text = Trim(line_text);
      const int line = number;
      Consume();
      if (text.empty() || IsTraceLine(text)) continue;
      if (ended) {
        Problem(line, "text after END");
        return;
      }
      if (text == "END") {
        ended = true;
        continue;
      }
      if (text[0] == '?') {
        ReadRecord(text, line);
        continue;
      }
      Problem(line, "unexpected text outside a record: \"" +
                        std::string(text.substr(0, 40)) + "\"");
      SkipToNextRecord();
    }
    if (!ended) {
      list.notes.push_back({file, number,
                            "no END line: the run that wrote the file may not have finished"});
    }
  }
};

// The text of a stdio stream (a plain or a decompressing one) for the
// line reader, in blocks.
class StdioBuffer : public std::streambuf {
 public:
  explicit StdioBuffer(std::FILE* file) : file_(file) {}

 protected:
  int_type underflow() override {
    const std::size_t got = std::fread(buffer_, 1, sizeof buffer_, file_);
    if (got == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  std::FILE* file_;
  char buffer_[1 << 16];
};

bool ReadCodeStream(std::FILE* file, const std::string& name, CodeList& list,
                    const RecordHandler* on_record) {
  const std::size_t records = list.records.size();
  const std::size_t problems = list.problems.size();
  const std::size_t notes = list.notes.size();
  StdioBuffer buffer(file);
  std::istream in(&buffer);
  Reader reader{list, static_cast<int>(list.files.size()), in, on_record, {}, 0, false};
  list.files.push_back(name);
  reader.Run();
  if (std::ferror(file) != 0) {  // a read error: forget what this file gave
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
  std::FILE* file = nullptr;
  int error = 0;
  if (OpenInputFile(path.c_str(), file, error) != InputOpen::kOpened) return false;
  const bool read = ReadCodeStream(file, path, list, nullptr);
  std::fclose(file);
  return read;
}

bool ReadCodeStream(std::FILE* file, const std::string& name, CodeList& list,
                    const RecordHandler& on_record) {
  return ReadCodeStream(file, name, list, &on_record);
}

std::string Place(const CodeList& list, int file, int line) {
  return list.files[static_cast<std::size_t>(file)] + ":" + std::to_string(line);
}

}  // namespace sdcodes
