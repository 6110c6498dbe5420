// Running the MPI programs under mpirun from a test, and reading back what
// every process wrote.  Each run gets a fresh directory, a configuration
// file in it, a time limit (a run that hangs fails instead of blocking the
// suite) and standard input from /dev/null.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_loop.h"
#include "app/startup.h"
#include "run/generator_state.h"
#include "run/input_file.h"
#include "run/output_files.h"

namespace sdcodes::mpitest {

inline std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline int CountOf(const std::string& text, const std::string& piece) {
  int count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + piece.size())) {
    ++count;
  }
  return count;
}

// The launcher and its options: Open MPI refuses to start as root without
// --allow-run-as-root and more ranks than cores without --oversubscribe;
// MPICH's launcher needs neither.
inline const std::string& LauncherPrefix() {
  static const std::string prefix = [] {
    std::string launcher = SDCODES_MPIEXEC;
    std::string version;
    if (FILE* pipe = popen((launcher + " --version 2>&1").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) version += buffer;
      pclose(pipe);
    }
    std::string options;
    if (version.find("Open MPI") != std::string::npos ||
        version.find("OpenRTE") != std::string::npos) {
      options = " --oversubscribe -x ASAN_OPTIONS";
      if (geteuid() == 0) options += " --allow-run-as-root";
    }
    // In a sanitizer build the MPI library's own allocations, never released
    // at MPI_Finalize, would turn every run into a leak report and a failing
    // exit status; memory errors are still caught.
    std::string asan = "detect_leaks=0";
    if (const char* outer = std::getenv("ASAN_OPTIONS"); outer != nullptr && *outer) {
      asan = std::string(outer) + ":" + asan;
    }
    return "ASAN_OPTIONS='" + asan + "' timeout -k 5 90 " + launcher + options;
  }();
  return prefix;
}

struct RunResult {
  int status = -1;     // exit status of mpirun (124: the time limit struck)
  std::string output;  // standard output and error of all ranks
};

// Runs program with `ranks` processes in directory dir; environment holds
// NAME=value assignments for the ranks (a local launch passes them on).
inline RunResult RunMpi(const std::string& program, int ranks, const std::string& dir,
                        const std::string& environment = "", const std::string& arguments = "") {
  const std::string out = dir + "/mpirun.out";
  const std::string command = "cd '" + dir + "' && " + environment + " " + LauncherPrefix() + " -np " +
                              std::to_string(ranks) + " '" + program + "' " + arguments +
                              " < /dev/null > '" + out + "' 2>&1";
  RunResult r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.output = ReadText(out);
  return r;
}

// A fresh directory for one test, removed afterwards unless the test failed.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/sdcodes-mpi-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// ---- Records of the M and S files ----------------------------------------

// The M records of a file with their serial numbers removed (they count the
// codes of one process): "k n |Aut|", the rows and the weight line.  The
// trace lines of the distance-4 console program hold no '?' and are skipped.
inline std::vector<std::string> MRecords(const std::string& path) {
  std::vector<std::string> records;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t q = line.find('?');
    if (q == std::string::npos) continue;
    std::istringstream header(line.substr(q + 1));
    int k = 0, n = 0, two = 0;
    std::string serial, order;
    header >> k >> n >> two >> serial >> order;
    std::string record = std::to_string(k) + " " + std::to_string(n) + " " + order + "\n";
    for (int i = 0; i <= k && std::getline(in, line); ++i) record += line + "\n";
    records.push_back(record);
  }
  return records;
}

inline std::vector<std::string> SRecords(const std::string& path) {
  std::vector<std::string> records;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '?') records.push_back(line);
  }
  return records;
}

inline std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> tokens;
  std::string t;
  while (in >> t) tokens.push_back(t);
  return tokens;
}

// The five sums at the head of a Mas file and the values after every "=" or
// ":" label (the right-hand sides).
struct MassFile {
  std::vector<std::string> sums;
  std::vector<std::string> right_sides;
};

inline MassFile ReadMass(const std::string& path) {
  const std::vector<std::string> t = Tokens(ReadText(path));
  MassFile m;
  for (std::size_t i = 0; i < t.size() && i < 5; ++i) m.sums.push_back(t[i]);
  for (std::size_t i = 5; i + 1 < t.size(); ++i) {
    if (t[i] == "=" || t[i] == "binom:" || t[i] == "binomial:") m.right_sides.push_back(t[i + 1]);
  }
  return m;
}

inline std::vector<std::string> RLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// ---- The console reference ------------------------------------------------

// Runs the console program's generation (the same core and run loop) in
// this process: the interval of input_path, written into dir with the
// console file names.
inline void RunConsoleReference(const std::string& dir, const std::string& input_path,
                                int target_dimension, int interval_size,
                                int interval_number, bool print_matrices) {
  // Diagnostics of the console build wait for keys: never on a terminal here.
  if (std::freopen("/dev/null", "r", stdin) == nullptr) FAIL() << "no /dev/null";
  GeneratorState& s = GlobalState();
  InitSettings(s);
  SetTargetDimension(s, target_dimension);
  s.run.interval_size = interval_size;
  s.run.interval_number = interval_number;
  s.run.print_matrices = print_matrices;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  ASSERT_TRUE(PrepareRun(s));
  ASSERT_EQ(OpenRunFiles(s, "", -1), kExitSuccess);
  ASSERT_TRUE(RunInputLoop(s, input_path.c_str()));
  WriteRunReport(s);
  std::filesystem::current_path(here);
}

// ---- Configuration files --------------------------------------------------

struct Config {
  std::string directory;  // line 1
  std::string file_name;  // line 2
  std::vector<std::string> items;  // the integer items, one per line
};

inline std::string ConfigText(const Config& c) {
  std::string text = c.directory + "\n" + c.file_name + "\n";
  for (const std::string& item : c.items) text += item + "\n";
  return text;
}

}  // namespace sdcodes::mpitest
