#include "sdcodes/estimate/input_list.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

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
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    std::fclose(in);
    return false;
  }
  bool read_error = false;
  std::thread copier(CopyWithoutInnerEnds, in, pipe_fds[1], std::ref(read_error));
  const bool read = ReadCodeFile("/dev/fd/" + std::to_string(pipe_fds[0]), list);
  close(pipe_fds[0]);
  copier.join();
  std::fclose(in);
  if (!list.files.empty()) list.files.back() = path;
  return read && !read_error;
}

}  // namespace sdcodes::estimate
