// Test support: runs the sdcodes program and the console programs in
// temporary folders and captures what they print.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace sdtest {

struct Outcome {
  int status = -1;     // exit status
  std::string out;     // standard output
  std::string err;     // standard error
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string TempDir(const std::string& tag) {
  std::string templ = "/tmp/sdcodes_" + tag + "_XXXXXX";
  char* made = mkdtemp(templ.data());
  return made ? std::string(made) : std::string();
}

inline void RemoveDir(const std::string& dir) {
  if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
}

// Runs `sdcodes ARGS` in dir (the arguments are passed through the shell).
inline Outcome RunSdcodes(const std::string& dir, const std::string& args) {
  const std::string out = dir + "/.stdout", err = dir + "/.stderr";
  const std::string cmd = "cd '" + dir + "' && '" SDCODES_EXE "' " + args + " >'" +
                          out + "' 2>'" + err + "' </dev/null";
  Outcome o;
  const int raw = std::system(cmd.c_str());
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = ReadText(out);
  o.err = ReadText(err);
  return o;
}

}  // namespace sdtest
