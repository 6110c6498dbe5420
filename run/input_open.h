// Opening the files a program reads (the input matrix file, the MPI
// configuration): regular files only, and never blocking.
//
// fopen of a FIFO waits for a writer for ever, and a directory opens as an
// empty file on some systems; both would turn a typing error into a hang or
// an empty run.  The file is therefore opened with O_NONBLOCK, checked with
// fstat, and only a regular file is kept (with O_NONBLOCK cleared again).
#pragma once

#include <cstdio>

namespace sdcodes {

enum class InputOpen {
  kOpened,
  kNotFound,    // no such file (or a directory on its path is missing)
  kUnreadable,  // it exists but cannot be read (permissions, ...)
  kNotRegular,  // a directory, FIFO, device or socket
};

// On kOpened, file is the open stream; errno_value holds the cause of
// kUnreadable.  A zstd-compressed file (by its magic number or the suffix
// .zst) is opened as the stream of its decompressed text, so every reader of
// M files reads compressed lists as they are.
InputOpen OpenInputFile(const char* path, std::FILE*& file, int& errno_value);

// The same, and raw_fd receives the descriptor of the file on the disk
// (owned by the stream): its offset tells how much of the file was read.
InputOpen OpenInputFile(const char* path, std::FILE*& file, int& errno_value, int* raw_fd);

// "not found", "cannot be read (Permission denied)", "is not a regular file
// (a directory)", ... for messages.
void DescribeInputOpen(InputOpen result, int errno_value, const char* path,
                       char* text, int size);

}  // namespace sdcodes
