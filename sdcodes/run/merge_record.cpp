/*
 * Writes, reads and checks the small text record that lets a finished merge be recognised without
 * reading the lists. The text is a header line followed by keyed values in a fixed order, so the
 * writer and the reader must change together. MergeIsCurrent then compares the stored stamps with
 * fresh ones taken from disk.
 */
#include "sdcodes/run/merge_record.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "sdcodes/lists/durable_file.h"
#include "sdcodes/run/interval_files.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "sdcodes run merge";

std::string RecordPath(const std::string& rundir) { return (fs::path(rundir) / "merged").string(); }

// Four numbers with blanks between them, in the order ReadStamp takes them back.
std::string StampText(const FileStamp& s) {
  return std::to_string(s.device) + " " + std::to_string(s.inode) + " " +
         std::to_string(s.size) + " " + std::to_string(s.mtime_ns);
}

bool ReadStamp(std::istream& in, const char* key, FileStamp& s) {
  std::string word;
  // The key must match as well, so a missing or swapped line is refused instead of filling the
  // wrong stamp.
  return static_cast<bool>(in >> word) && word == key &&
         static_cast<bool>(in >> s.device >> s.inode >> s.size >> s.mtime_ns);
}

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.mtime_ns == b.mtime_ns;
}

std::string MergedFilePath(const std::string& rundir, int f) {
  const fs::path plain = fs::path(rundir) / kMergedFiles[f];
  std::error_code error;
  if (fs::exists(plain, error)) return plain.string();
  const std::string compressed = plain.string() + ".zst";
  // When neither name exists the plain one is returned, and StampOf then fails on it.
  return fs::exists(compressed, error) ? compressed : plain.string();
}

bool StampOf(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  // One number in nanoseconds: 5 s and 20 ns give 5000000020. The cast comes first so that the
  // product is computed in 64 bits.
  stamp.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

bool WriteMergeRecord(const std::string& rundir, const MergeRecord& r, std::string& error) {
  std::string text = std::string(kHeader) + "\nverdict " + r.verdict + "\ncodes " +
                     std::to_string(r.codes) + "\nintervals " + std::to_string(r.intervals) +
                     "\nintervals-folder " + StampText(r.intervals_folder) + "\n";
  for (int f = 0; f < 3; ++f) text += std::string(kMergedFiles[f]) + " " + StampText(r.merged[f]) + "\n";
  text += "input " + StampText(r.input) + "\n";
  return WriteFileDurably(RecordPath(rundir), text, error);
}

bool ReadMergeRecord(const std::string& rundir, MergeRecord& r) {
  std::FILE* f = std::fopen(RecordPath(rundir).c_str(), "rb");
  if (f == nullptr) return false;
  std::string text;
  char buffer[1024];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  std::fclose(f);
  std::istringstream in(text);
  std::string line;
  std::string word;
  // The header holds blanks, so it is compared as a whole line before the word-by-word reading
  // starts.
  if (!std::getline(in, line) || line != kHeader) return false;
  if (!(in >> word >> r.verdict) || word != "verdict") return false;
  if (!(in >> word >> r.codes) || word != "codes") return false;
  if (!(in >> word >> r.intervals) || word != "intervals") return false;
  if (!ReadStamp(in, "intervals-folder", r.intervals_folder)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!ReadStamp(in, kMergedFiles[i], r.merged[i])) return false;
  }
  return ReadStamp(in, "input", r.input);
}

// The stamp of intervals/ changes when a folder is renamed into it or removed from it, so an
// interval that was redone makes the record stale. A merged file replaced by another shows up by
// its inode or time even at the same size. The input's stamp is not compared here.
bool MergeIsCurrent(const std::string& rundir, int intervals, const MergeRecord& r) {
  if (r.intervals != intervals) return false;
  FileStamp now;
  if (!StampOf((fs::path(rundir) / "intervals").string(), now) || !(now == r.intervals_folder)) {
    return false;
  }
  for (int f = 0; f < 3; ++f) {
    if (!StampOf(MergedFilePath(rundir, f), now) || !(now == r.merged[f])) {
      return false;
    }
  }
  // Comes last because it looks up every interval's folder, while the tests above need only a few
  // lookups.
  return FirstMissingInterval(rundir, intervals) == 0;
}

}  // namespace sdcodes
