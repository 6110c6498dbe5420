#include "sdcodes/estimate/input_list.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "run/input_open.h"

namespace sdcodes::estimate {

namespace {

bool IsEndLine(const std::string& line) {
  const std::size_t a = line.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return false;
  const std::size_t b = line.find_last_not_of(" \t\r\n");
  return line.compare(a, b - a + 1, "END") == 0;
}

bool IsBlank(const std::string& line) {
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Copies in to fd without the END lines that more text follows.
void CopyWithoutInnerEnds(std::FILE* in, int fd, bool& read_error) {
  std::string held;  // an END line (and blank lines after it) not yet known to be the last
  std::string out;
  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t got;
  bool writing = true;
  while ((got = getline(&line, &capacity, in)) > 0) {
    const std::string text(line, static_cast<std::size_t>(got));
    if (IsEndLine(text)) {
      held += text;
      continue;
    }
    if (!held.empty()) {
      if (IsBlank(text)) {
        held += text;
        continue;
      }
      held.clear();  // more records follow: this END was between two files
    }
    out += text;
    if (out.size() >= (1 << 16)) {
      writing = writing && WriteAll(fd, out);
      out.clear();
    }
  }
  read_error = std::ferror(in) != 0;
  std::free(line);
  out += held;
  if (writing) WriteAll(fd, out);
  close(fd);
}

}  // namespace

bool ReadInputList(const std::string& path, CodeList& list) {
  std::FILE* in = nullptr;
  int open_error = 0;
  // Plain or zstd-compressed, as every reader of lists takes it.
  if (OpenInputFile(path.c_str(), in, open_error) != InputOpen::kOpened) return false;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    std::fclose(in);
    return false;
  }
  std::FILE* joined = fdopen(pipe_fds[0], "r");
  if (joined == nullptr) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::fclose(in);
    return false;
  }
  bool read_error = false;
  std::thread copier(CopyWithoutInnerEnds, in, pipe_fds[1], std::ref(read_error));
  const RecordHandler keep = [&list](const CodeRecord& r) { list.records.push_back(r); };
  const bool read = ReadCodeStream(joined, path, list, keep);
  // The reader may stop early (a line no list can hold): the rest is
  // drained, so that the copier never writes into a closed pipe.
  char drain[1 << 16];
  while (std::fread(drain, 1, sizeof drain, joined) > 0) {
  }
  std::fclose(joined);
  copier.join();
  std::fclose(in);
  return read && !read_error;
}

}  // namespace sdcodes::estimate
