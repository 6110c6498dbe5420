/*
 * Decides which interval folders count as done and moves an attempt from work/ to intervals/.
 * StartAttempt clears the ground and makes the folder, the program fills it, IntervalIsWhole
 * judges the files by their ends, and PromoteAttempt renames the folder. The name under intervals/
 * is the only sign of completion that the counting functions look at, so nothing may be put there
 * before its files are checked.
 */
#include "sdcodes/run/interval_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "run/exit_status.h"
#include "run/input_open.h"
#include "run/mas_file.h"
#include "run/zstd_stream.h"
#include "sdcodes/lists/durable_file.h"
#include "sdcodes/run/run_failure.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

// The end marks are at the end; files of an interval can be large.
constexpr long kTailBytes = 4096;

// Follows the interval number and the kind: interval 7's M file is 7M_d4.txt at distance 4 and
// 7M.txt otherwise.
const char* Suffix(int distance) { return distance == 4 ? "_d4.txt" : ".txt"; }

// The last bytes of the file (0: all of it).
std::string ReadTail(const std::string& path, long bytes) {
  if (HasZstdSuffix(path.c_str())) {  // a compressed file: read through to its end
    std::FILE* in = nullptr;
    int error = 0;
    if (OpenInputFile(path.c_str(), in, error) != InputOpen::kOpened) return "";
    std::string tail;
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      tail.append(buffer, got);
      // Cutting only past twice the limit avoids moving the text on every read. With 4096 asked,
      // the text is cut to 4096 once it passes 8192, so up to 8192 bytes can come back.
      if (bytes > 0 && tail.size() > static_cast<std::size_t>(2 * bytes)) {
        tail.erase(0, tail.size() - static_cast<std::size_t>(bytes));
      }
    }
    std::fclose(in);
    return tail;
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return "";
  if (bytes > 0 && std::fseek(in, 0, SEEK_END) == 0) {
    const long size = std::ftell(in);
    // A file shorter than the limit is read from its start, since a seek before it would fail.
    std::fseek(in, size > bytes ? size - bytes : 0, SEEK_SET);
  }
  std::string tail;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) tail.append(buffer, got);
  std::fclose(in);
  return tail;
}

// An unreadable file gives an empty tail and so counts as unfinished.
bool EndsRun(const std::string& path) {
  return ReadTail(path, kTailBytes).find("END \n") != std::string::npos;
}

// A path that cannot be opened is passed over without a word; PromoteAttempt does not learn of it.
void SyncPath(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

}  // namespace

std::string ReadWholeFile(const std::string& path) { return ReadTail(path, 0); }

std::string CompleteFolder(const std::string& rundir, int interval) {
  return (fs::path(rundir) / "intervals" / std::to_string(interval)).string();
}

std::string LockPath(const std::string& rundir, int interval) {
  return (fs::path(rundir) / "work" / (std::to_string(interval) + ".lock")).string();
}

std::vector<std::string> KindFiles(const std::string& dir, int distance, int interval,
                                   const char* kind) {
  const std::string tail = std::to_string(interval) + kind + Suffix(distance);
  std::vector<std::string> files;
  // A compressed M or S file (--compress) ends in .zst.
  const auto present = [](fs::path f) {
    std::error_code error;
    // The plain name wins; .zst is tried only when it does not exist.
    if (!fs::exists(f, error)) f += ".zst";
    return fs::exists(f, error) ? f.string() : std::string();
  };
  if (const std::string f = present(fs::path(dir) / tail); !f.empty()) files.push_back(f);
  // Ranks are taken from 0 up to the first gap, so a file behind a missing rank is not listed.
  for (int rank = 0;; ++rank) {
    const std::string f = present(fs::path(dir) / ("cpu" + std::to_string(rank) + "_i" + tail));
    if (f.empty()) break;
    files.push_back(f);
  }
  return files;
}

bool IntervalIsWhole(const std::string& dir, int distance, int interval) {
  for (const char* kind : {"M", "S", "R"}) {
    const std::vector<std::string> files = KindFiles(dir, distance, interval, kind);
    // No file of a kind means not whole; without this test an empty folder would pass the loop
    // below.
    if (files.empty()) return false;
    for (const std::string& f : files) {
      if (!EndsRun(f)) return false;
    }
  }
  const std::vector<std::string> mas = KindFiles(dir, distance, interval, "Mas");
  if (mas.empty()) return false;
  MasText text;
  for (const std::string& f : mas) {
    // The text is parsed only to see whether it is whole; its values are dropped.
    if (!ReadMasText(ReadWholeFile(f), text)) return false;
  }
  return true;
}

int CountCompleteIntervals(const std::string& rundir, int intervals) {
  int n = 0;
  std::error_code error;
  for (int i = 1; i <= intervals; ++i) n += fs::exists(CompleteFolder(rundir, i), error) ? 1 : 0;
  return n;
}

int FirstMissingInterval(const std::string& rundir, int intervals) {
  std::error_code error;
  for (int i = 1; i <= intervals; ++i) {
    // A lookup that fails counts as missing, as it does in CountCompleteIntervals.
    if (!fs::exists(CompleteFolder(rundir, i), error)) return i;
  }
  return 0;
}

// Deletes the attempts of other process numbers too, so the caller must hold the interval's lock,
// or it would remove a folder still being written.
std::string StartAttempt(const std::string& rundir, int interval) {
  std::error_code error;
  fs::remove_all(CompleteFolder(rundir, interval), error);
  const fs::path work_folder = fs::path(rundir) / "work";
  const std::string prefix = std::to_string(interval) + ".";
  for (const auto& entry : fs::directory_iterator(work_folder, error)) {
    const std::string name = entry.path().filename().string();
    // The dot in the prefix keeps intervals apart: "1." matches 1.4242 but not 12.4242. The lock
    // file stays, because a process that made a new one could lock it while the old one is still
    // held.
    if (name.rfind(prefix, 0) == 0 && name != prefix + "lock") fs::remove_all(entry.path(), error);
  }
  error.clear();
  const fs::path work = work_folder / (prefix + std::to_string(getpid()));
  fs::remove_all(work, error);
  fs::create_directories(work, error);
  // Failed removals do not end the call; only the creation of the new folder decides.
  if (error) FailRun(kExitOutputCreate, "cannot create " + work.string() + ": " + error.message());
  return work.string();
}

bool AttemptReachedItsFiles(const std::string& work, int distance, int interval) {
  for (const char* kind : {"M", "S", "R", "Mas"}) {
    if (!KindFiles(work, distance, interval, kind).empty()) return true;
  }
  return false;
}

// The order matters: contents and folder reach the disk before the rename, and intervals/ after
// it, so the new name does not outlive a crash without its data. The rename fails when a non-empty
// folder already has the final name.
bool PromoteAttempt(const std::string& rundir, const std::string& work, int interval) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(work, error)) SyncPath(entry.path());
  SyncPath(work);
  const std::string done = CompleteFolder(rundir, interval);
  if (rename(work.c_str(), done.c_str()) != 0) return false;
  SyncFolder((fs::path(rundir) / "intervals").string());
  return true;
}

}  // namespace sdcodes
