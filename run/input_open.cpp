/*
 * Turns a path into a readable stream, or into a result and cause that DescribeInputOpen can word
 * for the user. The short overload only forwards to the long one. That one opens the path, tests
 * the descriptor, not the name, and then wraps the descriptor as plain text or as a decompressing
 * stream.
 */
#include "run/input_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/zstd_stream.h"

namespace sdcodes {

InputOpen OpenInputFile(const char* path, std::FILE*& file, int& errno_value) {
  return OpenInputFile(path, file, errno_value, nullptr);
}

InputOpen OpenInputFile(const char* path, std::FILE*& file, int& errno_value, int* raw_fd) {
  file = nullptr;
  errno_value = 0;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    errno_value = errno;
    if (errno_value == ENOENT || errno_value == ENOTDIR) return InputOpen::kNotFound;
    if (errno_value == ENXIO) return InputOpen::kNotRegular;  // a socket
    return InputOpen::kUnreadable;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // EISDIR makes DescribeInputOpen add "(a directory)"; a FIFO or a device leaves 0 and gets the
    // plain message.
    errno_value = S_ISDIR(st.st_mode) ? EISDIR : 0;
    close(fd);
    return InputOpen::kNotRegular;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (raw_fd != nullptr) *raw_fd = fd;
  // Either sign is enough, so a compressed file that lost its suffix is still decompressed.
  const bool compressed = HasZstdMagic(fd) || HasZstdSuffix(path);
  file = compressed ? OpenZstdReader(fd) : fdopen(fd, "r");
  if (file == nullptr) {
    // Copied before close, which may itself change errno.
    errno_value = errno;
    close(fd);
    return InputOpen::kUnreadable;
  }
  return InputOpen::kOpened;
}

void DescribeInputOpen(InputOpen result, int errno_value, const char* path,
                       char* text, int size) {
  switch (result) {
    case InputOpen::kOpened:
      std::snprintf(text, static_cast<std::size_t>(size), "\"%s\" can be read", path);
      return;
    case InputOpen::kNotFound:
      std::snprintf(text, static_cast<std::size_t>(size), "\"%s\" is not found", path);
      return;
    case InputOpen::kUnreadable:
      std::snprintf(text, static_cast<std::size_t>(size), "\"%s\" cannot be read (%s)",
                    path, std::strerror(errno_value));
      return;
    case InputOpen::kNotRegular:
      std::snprintf(text, static_cast<std::size_t>(size),
                    "\"%s\" is not a regular file%s", path,
                    errno_value == EISDIR ? " (a directory)" : "");
      return;
  }
}

}  // namespace sdcodes
