// Writing a checked list: the deterministic order of a merged list, the
// matrix written for each code, the M, S and Mas files of the programs'
// formats, and the export formats for GAP, Magma, SageMath and JSON.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sdcodes/lists/code_facts.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/durable_file.h"
#include "sdcodes/lists/list_check.h"

namespace sdcodes {

// One code of an output list.
struct ListedCode {
  const CodeRecord* record = nullptr;
  const CodeFacts* facts = nullptr;
};

// Orders the codes by decreasing |Aut|, then by increasing weight counts
// A2, A4, A6, A8, then by the canonical form: a key of the class alone, so
// the order does not depend on files, ranks, intervals or thread counts.
void SortByCanonicalKey(std::vector<ListedCode>& codes);

// The matrix written for a code: its canonical form with the pivot columns
// moved to the front, the standard form [I | A] (rows 1..k) that the
// programs expect of an input; it depends on the class only.
std::array<Word, kMaxDimension> CanonicalStandardForm(const CodeFacts& facts, int k, int n);

// M, S and Mas files of the console programs' formats for the list in the
// given order, serial numbers 1..N.  Each file is written durably (a
// temporary name, fsync, rename, folder sync), so a failure never leaves a
// half-written list under the final name.
enum class WriteResult { kWritten, kCannotCreate, kCannotWrite };
WriteResult WriteMergedFiles(const std::vector<ListedCode>& codes, int n,
                             const std::string& prefix, std::string& error);
// The same, with compress the M and S files as PREFIXM.txt.zst, PREFIXS.txt.zst.
WriteResult WriteMergedFiles(const std::vector<ListedCode>& codes, int n,
                             const std::string& prefix, bool compress, std::string& error);

// The same files written code by code, as a merge produces them: PREFIXM.txt
// and PREFIXS.txt (with compress, PREFIXM.txt.zst and PREFIXS.txt.zst: the
// same text, zstd-compressed), then PREFIXMas.txt from the sums at Commit.
// Nothing appears under the final names before Commit succeeds; a writer
// destroyed without it leaves nothing behind.
class MergedFilesWriter {
 public:
  MergedFilesWriter() = default;
  MergedFilesWriter(const MergedFilesWriter&) = delete;
  MergedFilesWriter& operator=(const MergedFilesWriter&) = delete;
  ~MergedFilesWriter();
  bool Open(const std::string& prefix, int n, bool compress, std::string& error);
  void Add(const CodeFacts& facts);  // serial numbers 1, 2, ...
  WriteResult Commit(std::string& error);
  const MassSums& sums() const { return sums_; }
  std::size_t written() const { return serial_; }

 private:
  std::string prefix_;
  int n_ = 0;
  ExactInt n_factorial_;
  DurableFile m_, s_;
  std::FILE* m_text_ = nullptr;  // m_.stream, or a compressing stream into it
  std::FILE* s_text_ = nullptr;
  MassSums sums_;
  std::size_t serial_ = 0;
  ExactInt term_aut_, term_;  // the last |Aut| and n!/|Aut|
  bool have_term_ = false;
};

enum class ExportFormat { kGap, kMagma, kSage, kJson };

// The whole list in one format, serial numbers 1..N in the given order.
// Written in pieces: the header (which names the count), then each code.
void WriteExportHeader(std::size_t count, int n, ExportFormat format, std::FILE* out);
void WriteExportCode(std::size_t serial, const CodeFacts& facts, int n, ExportFormat format,
                     std::FILE* out);
void WriteExport(const std::vector<ListedCode>& codes, int n, ExportFormat format,
                 std::FILE* out);

}  // namespace sdcodes
