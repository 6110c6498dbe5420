// A list of codes as the four classification programs write it: the records
// of one or more M files (console or per-rank MPI files, any intervals).
//
// A record is "? k n 2 <serial> <|Aut|>", k rows of n characters 0/1 and the
// line of the numbers of words of weight 2, 4, 6 and 8.  Between records an
// M file may hold the distance-4 console program's trace lines
// " <m> RRRreadmat " and ends with "END".  Headers and rows are read by the
// programs' own record scanner (run/input_file.h), so a record is malformed
// here exactly when a program would refuse its text; the text around the
// records is checked strictly.  Anything else is a problem reported with
// file and line, and a list with a problem is not valid.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace sdcodes {

constexpr int kMaxLength = 42;     // the programs' largest codes
constexpr int kMaxDimension = 21;

using Word = std::uint64_t;  // column j of a row of length n is bit n-1-j

struct CodeRecord {
  int file = 0;  // index into CodeList::files
  int line = 0;  // line of the "?" header (1-based)
  int k = 0;
  int n = 0;
  std::string serial;     // as written
  std::string aut_order;  // |Aut C| as written
  std::array<Word, kMaxDimension> rows{};
  std::array<long long, 4> weights{};  // A2, A4, A6, A8 as written
};

struct ListProblem {
  int file = 0;
  int line = 0;
  std::string text;
};

struct CodeList {
  std::vector<std::string> files;
  std::vector<CodeRecord> records;
  std::vector<ListProblem> problems;  // malformed text: the list is invalid
  std::vector<ListProblem> notes;     // worth saying, not an error
};

// Appends the records of one file to the list.  False when the file cannot
// be opened or read (nothing is appended then).  A zstd-compressed file is
// read as its text.
bool ReadCodeFile(const std::string& path, CodeList& list);

// The same reader for a list too large to hold: the records of the stream
// (named name in places) go one by one to on_record, as they are read, and
// not into list.records; the file's name, problems and notes are appended
// to list as by ReadCodeFile.  False on a read error (a damaged compressed
// stream): the file's problems and notes are then taken back, but records
// already handed over stay handed over.
using RecordHandler = std::function<void(const CodeRecord&)>;
bool ReadCodeStream(std::FILE* file, const std::string& name, CodeList& list,
                    const RecordHandler& on_record);

// "FILE:LINE" of a record or problem.
std::string Place(const CodeList& list, int file, int line);

}  // namespace sdcodes
