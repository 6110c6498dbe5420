/*
 * Carries a write from a temporary file to its final name, with the state held in two fields of
 * DurableFile: a non-null stream is still to be closed, and a non-empty temporary name is still to
 * be unlinked. OpenDurable sets both, the caller writes to the stream, and CommitDurable or
 * AbandonDurable clears them, so the destructor's clean-up does nothing after either.
 * WriteFileDurably runs the whole sequence for one string.
 */
#include "sdcodes/lists/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sdcodes {
namespace {

std::string Cause(int errno_value) { return std::strerror(errno_value); }

// A bare name such as "plan.txt" has no parent path, so its folder is given as "."; "out/plan.txt"
// gives "out".
std::string FolderOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Several writers of one process (threads) and of several processes (array
// tasks on a shared folder) may write beside the same final name.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
}

}  // namespace

DurableFile::~DurableFile() { AbandonDurable(*this); }

bool OpenDurable(DurableFile& file, const std::string& path, std::string& error) {
  AbandonDurable(file);
  file.path = path;
  file.temporary = TemporaryName(path);
  // O_EXCL makes the call fail on a name that exists, instead of truncating a file another writer
  // is filling.
  const int fd = open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create \"" + file.temporary + "\": " + Cause(errno);
    // Forgotten at once, or the destructor would unlink a file that this call did not create.
    file.temporary.clear();
    return false;
  }
  file.stream = fdopen(fd, "w");
  if (file.stream == nullptr) {
    error = "cannot create \"" + file.temporary + "\": " + Cause(errno);
    close(fd);
    unlink(file.temporary.c_str());
    file.temporary.clear();
    return false;
  }
  return true;
}

bool CommitDurable(DurableFile& file, std::string& error) {
  if (file.stream == nullptr) {
    error = "\"" + file.path + "\" was not opened";
    return false;
  }
  bool ok = std::fflush(file.stream) == 0 && !std::ferror(file.stream);
  // Taken now, because fclose and unlink below may change errno.
  int cause = ok ? 0 : errno;
  if (ok && fsync(fileno(file.stream)) != 0) {
    ok = false;
    cause = errno;
  }
  // Closed even after a failed flush, to release the stream; a close error counts only if nothing
  // failed earlier.
  if (std::fclose(file.stream) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  file.stream = nullptr;
  if (!ok) {
    error = "cannot write \"" + file.path + "\": " + Cause(cause);
    unlink(file.temporary.c_str());
    file.temporary.clear();
    return false;
  }
  if (rename(file.temporary.c_str(), file.path.c_str()) != 0) {
    error = "cannot rename \"" + file.temporary + "\" to \"" + file.path + "\": " + Cause(errno);
    unlink(file.temporary.c_str());
    file.temporary.clear();
    return false;
  }
  // The rename has used up this name, so nothing is left for the destructor to unlink.
  file.temporary.clear();
  if (!SyncFolder(FolderOf(file.path))) {
    error = "cannot sync the folder of \"" + file.path + "\": " + Cause(errno);
    return false;
  }
  return true;
}

void AbandonDurable(DurableFile& file) {
  if (file.stream != nullptr) {
    std::fclose(file.stream);
    file.stream = nullptr;
  }
  if (!file.temporary.empty()) {
    unlink(file.temporary.c_str());
    file.temporary.clear();
  }
}

bool WriteFileDurably(const std::string& path, const std::string& text, std::string& error) {
  DurableFile file;
  if (!OpenDurable(file, path, error)) return false;
  if (std::fwrite(text.data(), 1, text.size(), file.stream) != text.size()) {
    error = "cannot write \"" + path + "\": " + Cause(errno);
    AbandonDurable(file);
    return false;
  }
  return CommitDurable(file, error);
}

bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

}  // namespace sdcodes
