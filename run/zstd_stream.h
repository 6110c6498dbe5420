// Compressed lists: zstd streams behind an ordinary std::FILE*, so that the
// record scanner, the list reader and the writers of M and S files work on
// compressed files without knowing it.  The text inside is the same as in a
// plain file; only the bytes on the disk differ.
#pragma once

#include <cstdint>
#include <cstdio>

namespace sdcodes {

// The four bytes every zstd frame starts with (0xFD2FB528, little-endian).
constexpr unsigned char kZstdMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};

// True when the file behind fd starts with kZstdMagic (read with pread, so
// the file position is untouched).
bool HasZstdMagic(int fd);

// True when path ends in ".zst".
bool HasZstdSuffix(const char* path);

// A stream of the decompressed text of the file fd; the stream owns fd and
// closes it.  Only a rewind (fseek to 0) is possible.  A stream that ends
// inside a frame (a file cut short) gives the text decompressed so far and
// then the end of the file, as a text file cut at that place would; damaged
// data is a read error (ferror).  Null when the decoder cannot be made.
std::FILE* OpenZstdReader(int fd);

// A stream whose text is compressed into sink (level 3, one frame); fclose
// of the returned stream ends the frame and flushes sink but does not close
// it, so the owner of sink (a durable file) still syncs and renames it.
// ftell gives the uncompressed position, and fseek back to the last position
// ftell gave (or later) drops the text written since: a run's checkpoint and
// roll-back work as on a plain file.  Null when the encoder cannot be made.
std::FILE* OpenZstdWriter(std::FILE* sink);

// Like OpenZstdWriter, but the stream owns sink and closes it with itself.
std::FILE* OpenZstdWriterOwning(std::FILE* sink);

}  // namespace sdcodes
