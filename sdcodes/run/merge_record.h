// The record of a merge: RUNDIR/merged, written (durably) after the merged
// list.  It lets a later call see at once that nothing is left to do: every
// interval complete, intervals/ unchanged since the merge read it, and the
// merged files still the ones the merge wrote.  A run of tens of gigabytes
// is then not checked and merged again by every resubmitted array task.
#pragma once

#include <cstdint>
#include <string>

namespace sdcodes {

// What identifies a file or folder without reading it.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
};
bool operator==(const FileStamp& a, const FileStamp& b);

// False when the path cannot be looked at.
bool StampOf(const std::string& path, FileStamp& stamp);

struct MergeRecord {
  std::string verdict;        // "complete" or "partial"
  std::uint64_t codes = 0;
  int intervals = 0;
  FileStamp intervals_folder;  // intervals/ as the merge found it
  FileStamp merged[3];         // M.txt, S.txt, Mas.txt as written
  FileStamp input;             // the --input the merge's call checked in full
};

// The merged files, in the order of MergeRecord::merged.
inline constexpr const char* kMergedFiles[3] = {"M.txt", "S.txt", "Mas.txt"};
// The merged file f as it is on disk: kMergedFiles[f], or the same name with
// ".zst" when the run writes compressed lists (--compress).
std::string MergedFilePath(const std::string& rundir, int f);

bool WriteMergeRecord(const std::string& rundir, const MergeRecord& record, std::string& error);
bool ReadMergeRecord(const std::string& rundir, MergeRecord& record);

// True when the record still describes RUNDIR: the planned number of
// intervals, all of them complete, intervals/ and the merged files as the
// merge left them.
bool MergeIsCurrent(const std::string& rundir, int intervals, const MergeRecord& record);

}  // namespace sdcodes
