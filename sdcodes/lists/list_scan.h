// Reading and analysing a list of any size: a reader thread parses the
// records of the files one after another (plain or zstd-compressed), worker
// threads analyse them in batches, and the caller receives every record with
// its facts in the order of the files, holding only the batches in flight.
// The per-code results the caller keeps go into an external sort
// (external_sort.h), so the memory is set by an option, not by the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdcodes/lists/code_facts.h"
#include "sdcodes/lists/code_list.h"

namespace sdcodes {

struct ScanOptions {
  int jobs = 0;             // analysis threads (0: the usable CPUs)
  std::size_t memory = 0;   // bytes for the sort buffers (0: DefaultListMemory())
  std::string tmpdir;       // folder of spilled runs (empty: DefaultTmpdir())
  bool progress = false;    // a progress line with an estimate on standard error
  // Test hook: only the top hash_bits bits of each certificate's hash are
  // kept, so that unequal certificates share hashes and the comparison of
  // the full certificates is what decides.
  int hash_bits = 64;
  // > 0: the list claims every code of minimum distance >= this (a run with
  // --min-distance): a code below it is invalid (check).
  int min_distance = 0;
};

// A fifth of the physical memory: room for the sort buffers with the rest
// of the program well inside a quarter.
std::size_t DefaultListMemory();
// $TMPDIR, or /tmp.
std::string DefaultTmpdir();
// "4.7 GiB", "512 KiB", ... for --help and messages.
std::string MemoryText(std::size_t bytes);

// The records a scan reads: the files in order, or a list already in memory.
struct ListSource {
  std::vector<std::string> paths;
  const CodeList* list = nullptr;  // when set, paths is ignored
};

// Names of the files, problems and notes as the reader found them (no
// records), filled by ScanList.
struct ListText {
  std::vector<std::string> files;
  std::vector<ListProblem> problems;
  std::vector<ListProblem> notes;
};

using ScanConsumer = std::function<void(const CodeRecord&, const CodeFacts&)>;

// Reads and analyses every record of source and passes each to consume (on
// the calling thread) in file order.  False when a file cannot be opened or
// read to its end (error names it); the records before are consumed then.
bool ScanList(const ListSource& source, const ScanOptions& options, const char* what,
              ListText& text, const ScanConsumer& consume, std::string& error);

// The certificate packed row after row, n bits each, most significant bit
// first: comparing the packed words in order compares the rows in order.
constexpr std::size_t kPackedWords = (kMaxDimension * kMaxLength + 63) / 64;
using PackedCertificate = std::array<std::uint64_t, kPackedWords>;
PackedCertificate PackCertificate(const std::array<Word, kMaxDimension>& rows, int k, int n);
std::array<Word, kMaxDimension> UnpackCertificate(const PackedCertificate& packed, int k, int n);

// Where a record is, in 24 bytes: enough to name it in a message.  The
// serial as written is kept as its value when it is a plain decimal number
// below 10^19; any other (leading zeros, longer) goes to a side table.
struct RecordPlace {
  std::uint64_t ordinal = 0;  // position in the whole list, from 0
  std::uint64_t serial = 0;
  std::int32_t file = 0;
  std::int32_t line = 0;
};

class PlaceNames {
 public:
  RecordPlace Keep(const CodeRecord& r, std::uint64_t ordinal);
  // "FILE:LINE serial S", as the messages of an in-memory list say.
  std::string Who(const std::vector<std::string>& files, const RecordPlace& p) const;

 private:
  static constexpr std::uint64_t kSideSerial = ~std::uint64_t{0};
  std::vector<std::pair<std::uint64_t, std::string>> side_;  // by ordinal
};

}  // namespace sdcodes

namespace sdcodes {

// Text kept for later (findings printed after the header that needs the
// count): in memory up to a megabyte, then in an unnamed temporary file.
class TextSpool {
 public:
  explicit TextSpool(std::string folder) : folder_(std::move(folder)) {}
  TextSpool(const TextSpool&) = delete;
  TextSpool& operator=(const TextSpool&) = delete;
  ~TextSpool();
  void Add(const std::string& line);
  // Copies everything to out; false when the temporary file failed.
  bool CopyTo(std::FILE* out);
  bool empty() const { return empty_; }

 private:
  std::string folder_;
  std::string memory_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool empty_ = true;
};

}  // namespace sdcodes
