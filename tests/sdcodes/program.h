// Test support: runs the sdcodes program and the console programs in
// temporary folders and captures what they print.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace sdcodes::sdtest {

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

#ifdef SDCODES_MPI_D6_EXE
// mpirun with the options Open MPI needs here (root, more ranks than
// cores); the MPI library's own allocations are no leaks of ours.
inline std::string MpiLauncher() {
  std::string version;
  if (FILE* p = popen(SDCODES_MPIEXEC " --version 2>&1", "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) version += buffer;
    pclose(p);
  }
  std::string options;
  if (version.find("Open MPI") != std::string::npos ||
      version.find("OpenRTE") != std::string::npos) {
    options = " --oversubscribe -x ASAN_OPTIONS";
    if (geteuid() == 0) options += " --allow-run-as-root";
  }
  return "ASAN_OPTIONS=detect_leaks=0 timeout -k 5 120 " SDCODES_MPIEXEC + options;
}
#endif

}  // namespace sdcodes::sdtest

namespace sdcodes::sdtest {

// One record of an M file as text: header, rows and weight line.
struct RecordText {
  std::string header;             // without the line feed
  std::vector<std::string> rows;  // the row lines
  std::string weights;            // the weight line
  std::string Text() const {
    std::string t = header + "\n";
    for (const std::string& r : rows) t += r + "\n";
    return t + weights + "\n";
  }
};

// The records of an M file in file order (trace lines dropped).
inline std::vector<RecordText> SplitRecords(const std::string& text) {
  std::vector<RecordText> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(' ');  // after a trace line
    if (start == std::string::npos || line[start] != '?') continue;
    RecordText r;
    r.header = line.substr(start);
    int k = 0;
    std::sscanf(r.header.c_str(), "? %d", &k);
    for (int i = 0; i < k && std::getline(in, line); ++i) r.rows.push_back(line);
    std::getline(in, r.weights);
    out.push_back(r);
  }
  return out;
}

inline std::string JoinRecords(const std::vector<RecordText>& records, bool end = true) {
  std::string t;
  for (const RecordText& r : records) t += r.Text();
  return end ? t + "END \n" : t;
}

// The header field i (0: "?", 1: k, 2: n, 3: "2", 4: serial, 5: |Aut|).
inline std::string HeaderField(const std::string& header, int i) {
  std::istringstream in(header);
  std::string f;
  for (int j = 0; j <= i; ++j) in >> f;
  return f;
}

inline std::string WithSerial(const std::string& header, const std::string& serial) {
  std::istringstream in(header);
  std::string f[6];
  for (std::string& x : f) in >> x;
  return f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " " + serial + " " + f[5];
}

// Runs the distance-6 console program from the [4,2] code to target t in
// dir; its list is dir/1M.txt.
inline void ClassifyD6(const std::string& dir, int t) {
  WriteText(dir + "/4_2", "? 2 4\n1010\n0101\n");
  const std::string cmd = "cd '" + dir + "' && printf '3\\n" + std::to_string(t) +
                          "\\n1\\n\\n\\n' | '" SDCODES_D6_EXE "' >/dev/null 2>&1";
  std::system(cmd.c_str());
}

}  // namespace sdcodes::sdtest
