// The zstd streams through glibc's fopencookie: the stdio layer calls the
// functions below for its buffer refills and flushes, and they run libzstd's
// streaming decoder or encoder between the stdio buffer and the file.
#include "run/zstd_stream.h"

#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sdcodes {

bool HasZstdMagic(int fd) {
  unsigned char head[sizeof kZstdMagic] = {};
  return pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
         std::memcmp(head, kZstdMagic, sizeof head) == 0;
}

bool HasZstdSuffix(const char* path) {
  const std::size_t length = std::strlen(path);
  return length >= 4 && std::strcmp(path + length - 4, ".zst") == 0;
}

namespace {

struct ReadCookie {
  int fd = -1;
  ZSTD_DStream* stream = nullptr;
  std::vector<char> input;
  ZSTD_inBuffer in{nullptr, 0, 0};
  bool end_of_file = false;
};

ssize_t ReadDecompressed(void* cookie, char* buffer, std::size_t size) {
  ReadCookie& c = *static_cast<ReadCookie*>(cookie);
  ZSTD_outBuffer out{buffer, size, 0};
  for (;;) {
    // Also with no input left: the decoder may hold text it could not
    // give to the last, full buffer.
    const std::size_t result = ZSTD_decompressStream(c.stream, &out, &c.in);
    if (ZSTD_isError(result)) {
      errno = EIO;
      return -1;
    }
    if (out.pos > 0) return static_cast<ssize_t>(out.pos);
    if (c.in.pos < c.in.size) continue;
    // The end of the file, at the end of a frame or inside one: what was
    // decoded is all there is, as in a text file cut there.
    if (c.end_of_file) return 0;
    ssize_t got;
    do {
      got = read(c.fd, c.input.data(), c.input.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    if (got == 0) c.end_of_file = true;
    c.in = {c.input.data(), static_cast<std::size_t>(got), 0};
  }
}

int SeekDecompressed(void* cookie, off64_t* offset, int whence) {
  ReadCookie& c = *static_cast<ReadCookie*>(cookie);
  if (whence != SEEK_SET || *offset != 0 || lseek(c.fd, 0, SEEK_SET) != 0) {
    errno = ESPIPE;
    return -1;
  }
  ZSTD_DCtx_reset(c.stream, ZSTD_reset_session_only);
  c.in = {nullptr, 0, 0};
  c.end_of_file = false;
  return 0;
}

int CloseDecompressed(void* cookie) {
  ReadCookie* c = static_cast<ReadCookie*>(cookie);
  ZSTD_freeDStream(c->stream);
  const int result = close(c->fd);
  delete c;
  return result;
}

// The text since the last position asked for (ftell) stays uncompressed in
// `pending`: a run takes its checkpoint with ftell and may later cut the
// file back to it (fseek to that position), which a compressed stream can do
// only with text not yet given to the encoder.  Everything before the
// position asked for is compressed then.
struct WriteCookie {
  std::FILE* sink = nullptr;
  bool owns_sink = false;
  ZSTD_CStream* stream = nullptr;
  std::vector<char> output;
  std::vector<char> pending;
  long long committed = 0;  // uncompressed bytes given to the encoder
  bool failed = false;
};

// Without checkpoints the text cannot wait for ever: beyond this much it is
// compressed anyway (a cut back before it then fails, it is never wrong).
constexpr std::size_t kMaxPending = std::size_t{64} << 20;

// Compresses in (all of it) into the sink; mode ends the frame or flushes.
bool Compress(WriteCookie& c, const char* data, std::size_t size, ZSTD_EndDirective mode) {
  ZSTD_inBuffer in{data, size, 0};
  for (;;) {
    ZSTD_outBuffer out{c.output.data(), c.output.size(), 0};
    const std::size_t remaining = ZSTD_compressStream2(c.stream, &out, &in, mode);
    if (ZSTD_isError(remaining)) {
      errno = EIO;
      return false;
    }
    if (out.pos > 0 && std::fwrite(c.output.data(), 1, out.pos, c.sink) != out.pos) return false;
    const bool done = mode == ZSTD_e_continue ? in.pos == in.size : remaining == 0;
    if (done) return true;
  }
}

bool CommitPending(WriteCookie& c) {
  if (c.pending.empty()) return !c.failed;
  if (!Compress(c, c.pending.data(), c.pending.size(), ZSTD_e_continue)) c.failed = true;
  c.committed += static_cast<long long>(c.pending.size());
  c.pending.clear();
  return !c.failed;
}

ssize_t WriteCompressed(void* cookie, const char* buffer, std::size_t size) {
  WriteCookie& c = *static_cast<WriteCookie*>(cookie);
  if (c.failed) return -1;
  c.pending.insert(c.pending.end(), buffer, buffer + size);
  if (c.pending.size() > kMaxPending && !CommitPending(c)) return -1;
  return static_cast<ssize_t>(size);
}

// ftell (SEEK_CUR, 0): the uncompressed position, and the text before it
// goes to the encoder.  fseek to a position at or after that: the text
// after it is dropped.
int SeekCompressed(void* cookie, off64_t* offset, int whence) {
  WriteCookie& c = *static_cast<WriteCookie*>(cookie);
  const long long position = c.committed + static_cast<long long>(c.pending.size());
  if (whence == SEEK_CUR && *offset == 0) {
    if (!CommitPending(c)) return -1;
    *offset = position;
    return 0;
  }
  if (whence == SEEK_SET && *offset >= c.committed && *offset <= position) {
    c.pending.resize(static_cast<std::size_t>(*offset - c.committed));
    return 0;
  }
  errno = ESPIPE;
  return -1;
}

int CloseCompressed(void* cookie) {
  WriteCookie* c = static_cast<WriteCookie*>(cookie);
  bool ok = CommitPending(*c) && Compress(*c, nullptr, 0, ZSTD_e_end);
  ok = std::fflush(c->sink) == 0 && ok;
  if (c->owns_sink) ok = std::fclose(c->sink) == 0 && ok;
  ZSTD_freeCStream(c->stream);
  delete c;
  return ok ? 0 : EOF;
}

std::FILE* OpenWriter(std::FILE* sink, bool owns_sink) {
  auto* c = new WriteCookie;
  c->sink = sink;
  c->owns_sink = owns_sink;
  c->stream = ZSTD_createCStream();
  if (c->stream == nullptr) {
    delete c;
    return nullptr;
  }
  ZSTD_CCtx_setParameter(c->stream, ZSTD_c_compressionLevel, 3);
  ZSTD_CCtx_setParameter(c->stream, ZSTD_c_checksumFlag, 1);
  c->output.resize(ZSTD_CStreamOutSize());
  const cookie_io_functions_t functions{nullptr, WriteCompressed, SeekCompressed, CloseCompressed};
  std::FILE* f = fopencookie(c, "w", functions);
  if (f == nullptr) {
    ZSTD_freeCStream(c->stream);
    delete c;
    return nullptr;
  }
  // Whole blocks of text to the encoder, not line by line.
  std::setvbuf(f, nullptr, _IOFBF, 1 << 17);
  return f;
}

}  // namespace

std::FILE* OpenZstdReader(int fd) {
  auto* c = new ReadCookie;
  c->fd = fd;
  c->stream = ZSTD_createDStream();
  if (c->stream == nullptr) {
    delete c;
    return nullptr;
  }
  c->input.resize(ZSTD_DStreamInSize());
  const cookie_io_functions_t functions{ReadDecompressed, nullptr, SeekDecompressed,
                                        CloseDecompressed};
  std::FILE* f = fopencookie(c, "r", functions);
  if (f == nullptr) {
    ZSTD_freeDStream(c->stream);
    delete c;
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, 1 << 17);
  return f;
}

std::FILE* OpenZstdWriter(std::FILE* sink) { return OpenWriter(sink, false); }

std::FILE* OpenZstdWriterOwning(std::FILE* sink) { return OpenWriter(sink, true); }

}  // namespace sdcodes
