// The one way the tool writes a file that a user keeps (a merged list, an
// export, the plan and the records of `sdcodes run`): under a unique
// temporary name in the destination's folder, flushed to the disk (fsync),
// renamed over the final name, and the folder synced so that the rename
// itself survives a crash.  A reader sees the old file or the whole new one,
// never a part, and a failed or abandoned write leaves nothing behind.
#pragma once

#include <cstdio>
#include <string>

namespace sdcodes {

// A file being written.  Open, write through stream(), then Commit; a
// DurableFile destroyed without Commit removes its temporary file.
struct DurableFile {
  std::string path;       // the final name
  std::string temporary;  // "<path>.tmp.<pid>.<n>", in the same folder
  std::FILE* stream = nullptr;

  DurableFile() = default;
  DurableFile(const DurableFile&) = delete;
  DurableFile& operator=(const DurableFile&) = delete;
  ~DurableFile();
};

// False (with error naming the file and the cause) when the temporary file
// cannot be created.
bool OpenDurable(DurableFile& file, const std::string& path, std::string& error);

// Flushes, fsyncs and closes the stream, renames the temporary file over
// path and syncs the folder.  False, with error, when any step fails (a full
// disk shows here): the temporary file is removed and path is untouched.
bool CommitDurable(DurableFile& file, std::string& error);

// Closes and removes the temporary file; path is untouched.
void AbandonDurable(DurableFile& file);

// The whole of text as the file path, durably.
bool WriteFileDurably(const std::string& path, const std::string& text, std::string& error);

// fsync of a folder (after a rename into it); false when it cannot be opened.
bool SyncFolder(const std::string& folder);

}  // namespace sdcodes
