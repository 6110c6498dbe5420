// sdcodes run: a whole classification as a sequence of intervals, each its
// own process, that survives being killed and resumes where it stopped.
//
//   sdcodes run --distance 4|6 --input FILE [--target K] [--interval-size S]
//               [--mpi N | --launcher 'CMD ...'] [--interval I] [--plan-only]
//               [--min-distance D] RUNDIR
//
// RUNDIR holds
//   plan            distance, target, interval size, records, intervals and
//                   the size and hash of the input; a later call with other
//                   parameters or another input is refused
//   input           the input file as planned (every interval reads this copy)
//   work/I.PID/     interval I while process PID runs it (removed by a rerun)
//   work/I.lock     held (flock) by the process running interval I
//   intervals/I/    interval I once complete: its run ended with status 0 and
//                   its M, S, R and Mas files are whole; the folder is renamed
//                   from work/I.PID/ only then, so a half-written interval
//                   never looks complete
//   M.txt, S.txt, Mas.txt   the merged list of every interval (as sdcodes
//                   merge writes it), once all are complete
//
// A rerun skips every complete interval, so a killed run loses at most the
// interval that was running.  Each interval is a child process (the console
// program, or the MPI program under mpirun or the user's launcher) started
// from an argument vector, never through a shell; it is stopped with sdcodes
// run (PR_SET_PDEATHSIG), and every attempt writes into a folder of its own.
// The programs' sums of the intervals are added exactly (decimal strings)
// and must agree with the sums recomputed from the merged codes; the verdict
// is the programs' own, on the whole list: distance 6, the sum of
// n!/|Aut C| against N(n); distance 4, the weight-4 sum against M4(n).
// With --min-distance D (in the plan) every interval runs filtered: D = 4
// against N>=4(n), from D = 6 on 'verdict: filtered' with status 0.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "large/large.h"
#include "large/mass.h"
#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"
#include "search/search.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

struct RunOptions {
  int distance = 0;
  std::string input;
  int target = 0;         // 0: the programs' default (21; distance 4: k + 2)
  int min_distance = 0;   // > 0: --min-distance D (distance 6), part of the plan
  int interval_size = 1000;
  int mpi_ranks = 0;      // > 0: mpirun -np N
  std::string launcher;   // non-empty: the user's launcher command
  int only_interval = 0;  // > 0: run this interval only (one array task)
  bool plan_only = false;
  std::string rundir;
};

// What a RUNDIR was planned for.  Written once; every later call compares.
struct Plan {
  int distance = 0;
  int target = 0;
  int interval_size = 0;
  int records = 0;
  int intervals = 0;
  std::uint64_t input_bytes = 0;
  std::uint64_t input_hash = 0;
  int min_distance = 0;  // a line of its own only when > 0
};

[[noreturn]] void Fail(int status, const std::string& message) {
  std::fprintf(stderr, "sdcodes run: %s\n", message.c_str());
  throw CLI::RuntimeError(status);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes a file whole and on disk (fsync), under a temporary name renamed
// over the final one: readers see the old file or the new one, never a part.
bool WriteFileAtomically(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".tmp." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      close(fd);
      unlink(temporary.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool synced = fsync(fd) == 0;
  if (close(fd) != 0 || !synced || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

void SyncPath(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// What a run needs to know of its input, read in one streaming pass (lists
// of hundreds of megabytes are not held in memory): its size, an FNV-1a
// hash (64 bits: enough to tell another input from the planned one), the
// records (every '?' starts one, as the programs count them) and the
// dimension, the first number after the first '?'.
struct InputSummary {
  bool readable = false;
  std::uint64_t bytes = 0;
  std::uint64_t hash = 14695981039346656037ull;
  int records = 0;
  int first_dimension = 0;
};

InputSummary SummariseFile(const fs::path& path) {
  InputSummary sum;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return sum;
  std::string after_first;  // the text right after the first '?'
  bool seen = false;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      sum.hash = (sum.hash ^ c) * 1099511628211ull;
      if (c == '?') {
        ++sum.records;
        seen = true;
      } else if (seen && sum.records == 1 && after_first.size() < 64) {
        after_first.push_back(static_cast<char>(c));
      }
    }
    sum.bytes += got;
  }
  sum.readable = std::ferror(in) == 0;
  std::fclose(in);
  std::sscanf(after_first.c_str(), "%d", &sum.first_dimension);
  return sum;
}

// Copies a file whole and on disk, under a temporary name renamed into place.
bool CopyFileAtomically(const fs::path& from, const fs::path& to) {
  const fs::path temporary = to.string() + ".tmp." + std::to_string(getpid());
  std::error_code error;
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  const int fd = open(temporary.c_str(), O_RDONLY);
  const bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!synced || rename(temporary.c_str(), to.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string PlanText(const Plan& p) {
  char text[512];
  std::snprintf(text, sizeof text,
                "sdcodes run plan\ndistance %d\ntarget %d\ninterval-size %d\nrecords %d\n"
                "intervals %d\ninput-bytes %llu\ninput-hash %016llx\n",
                p.distance, p.target, p.interval_size, p.records, p.intervals,
                static_cast<unsigned long long>(p.input_bytes),
                static_cast<unsigned long long>(p.input_hash));
  std::string plan = text;
  if (p.min_distance > 0) plan += "min-distance " + std::to_string(p.min_distance) + "\n";
  return plan;
}

bool ParsePlan(const std::string& text, Plan& p) {
  unsigned long long bytes = 0;
  unsigned long long hash = 0;
  const int got = std::sscanf(text.c_str(),
                              "sdcodes run plan\ndistance %d\ntarget %d\ninterval-size %d\n"
                              "records %d\nintervals %d\ninput-bytes %llu\ninput-hash %llx\n",
                              &p.distance, &p.target, &p.interval_size, &p.records,
                              &p.intervals, &bytes, &hash);
  p.input_bytes = bytes;
  p.input_hash = hash;
  // Plans of unfiltered runs have no such line.
  const std::size_t filter = text.find("\nmin-distance ");
  p.min_distance = filter == std::string::npos ? 0 : std::atoi(text.c_str() + filter + 14);
  return got == 7;
}

// Makes the plan of RUNDIR, or checks the existing one against this call.
// Several array tasks may start at once: the input copy is renamed into
// place, the plan is linked into place (only one link succeeds), and every
// caller then compares with the plan that won.
Plan MakeOrCheckPlan(const RunOptions& o) {
  std::error_code error;
  if (!fs::is_regular_file(o.input, error)) {
    Fail(kExitInputUnreadable, "the input file " + o.input + " is missing or not a regular file");
  }
  const InputSummary input = SummariseFile(o.input);
  if (!input.readable) Fail(kExitInputUnreadable, "cannot read the input file " + o.input);
  Plan want;
  want.distance = o.distance;
  want.records = input.records;
  const int first_dimension = input.first_dimension;
  if (want.records == 0) Fail(kExitBadInput, "the input file " + o.input + " holds no record");
  want.target = o.distance == 4 ? first_dimension + 2 : (o.target > 0 ? o.target : 21);
  if (o.distance == 4 && o.target > 0 && o.target != want.target) {
    Fail(kExitUsage, "distance 4 extends to the file's dimension + 2 = " +
                         std::to_string(want.target));
  }
  if (o.distance == 6 && (want.target <= first_dimension || want.target > 21)) {
    Fail(kExitUsage, "--target must be between " + std::to_string(first_dimension + 1) +
                         " and 21");
  }
  if (o.min_distance > 0 && o.distance != 6) {
    Fail(kExitUsage, "--min-distance needs --distance 6");
  }
  if (o.min_distance > 0 && !MinimumDistanceAllowed(o.min_distance, want.target)) {
    Fail(kExitUsage, "--min-distance must be an even number from " +
                         std::to_string(SmallestMinimumDistance(want.target)) + " to " +
                         std::to_string(LargestMinimumDistance(want.target)) +
                         " for target dimension " + std::to_string(want.target));
  }
  want.min_distance = o.min_distance;
  if (o.interval_size < 1) Fail(kExitUsage, "--interval-size must be at least 1");
  // The programs refuse a size above the number of records; one interval
  // then holds them all.
  want.interval_size = std::min(o.interval_size, want.records);
  want.intervals = (want.records + want.interval_size - 1) / want.interval_size;
  want.input_bytes = input.bytes;
  want.input_hash = input.hash;

  const fs::path dir = o.rundir;
  fs::create_directories(dir / "work", error);
  fs::create_directories(dir / "intervals", error);
  if (error) Fail(kExitOutputCreate, "cannot create " + o.rundir + ": " + error.message());
  const fs::path plan_path = dir / "plan";
  if (!fs::exists(plan_path)) {
    if (!fs::exists(dir / "input") && !CopyFileAtomically(o.input, dir / "input")) {
      Fail(kExitOutputCreate, "cannot write " + (dir / "input").string());
    }
    const fs::path temporary = plan_path.string() + ".tmp." + std::to_string(getpid());
    if (!WriteFileAtomically(temporary, PlanText(want))) {
      Fail(kExitOutputCreate, "cannot write " + plan_path.string());
    }
    const bool linked = link(temporary.c_str(), plan_path.c_str()) == 0;
    unlink(temporary.c_str());
    if (!linked && errno != EEXIST) {
      Fail(kExitOutputCreate, "cannot write " + plan_path.string() + ": " + std::strerror(errno));
    }
    SyncPath(dir);
  }
  Plan have;
  if (!ParsePlan(ReadFile(plan_path), have)) {
    Fail(kExitPlanMismatch, plan_path.string() + " is not a plan of sdcodes run");
  }
  const struct {
    const char* what;
    unsigned long long planned, asked;
  } fields[] = {
      {"distance", static_cast<unsigned long long>(have.distance),
       static_cast<unsigned long long>(want.distance)},
      {"target dimension", static_cast<unsigned long long>(have.target),
       static_cast<unsigned long long>(want.target)},
      {"interval size", static_cast<unsigned long long>(have.interval_size),
       static_cast<unsigned long long>(want.interval_size)},
      {"minimum distance", static_cast<unsigned long long>(have.min_distance),
       static_cast<unsigned long long>(want.min_distance)},
      {"input file (size)", have.input_bytes, want.input_bytes},
      {"input file (content)", have.input_hash, want.input_hash},
  };
  for (const auto& f : fields) {
    if (f.planned != f.asked) {
      Fail(kExitPlanMismatch, o.rundir + " was planned with another " + f.what + " (" +
                                  std::to_string(f.planned) + ", now " +
                                  std::to_string(f.asked) +
                                  "); resume with the planned parameters or use another RUNDIR");
    }
  }
  const InputSummary copy = SummariseFile(dir / "input");
  if (copy.hash != have.input_hash || copy.bytes != have.input_bytes) {
    Fail(kExitPlanMismatch, (dir / "input").string() + " no longer holds the planned input");
  }
  return have;
}

// ---- The files of one interval -------------------------------------------

const char* Suffix(int distance) { return distance == 4 ? "_d4.txt" : ".txt"; }

// The files of interval i in folder dir, of one kind ("M", "S", "R",
// "Mas"): the console program's one file, or every MPI process's, in rank
// order.
std::vector<fs::path> KindFiles(const fs::path& dir, int distance, int i, const char* kind) {
  const std::string tail = std::to_string(i) + kind + Suffix(distance);
  std::vector<fs::path> files;
  if (fs::exists(dir / tail)) files.push_back(dir / tail);
  for (int rank = 0;; ++rank) {
    const fs::path f = dir / ("cpu" + std::to_string(rank) + "_i" + tail);
    if (!fs::exists(f)) break;
    files.push_back(f);
  }
  return files;
}

// The last bytes of a file (the end marks are there; files of an interval
// can be large).
std::string ReadTail(const fs::path& path, long bytes) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return "";
  if (std::fseek(in, 0, SEEK_END) == 0) {
    const long size = std::ftell(in);
    std::fseek(in, size > bytes ? size - bytes : 0, SEEK_SET);
  }
  std::string tail;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) tail.append(buffer, got);
  std::fclose(in);
  return tail;
}

bool EndsRun(const fs::path& path) {
  return ReadTail(path, 4096).find("END \n") != std::string::npos;
}

// Whole: every M, S and R file carries its end mark and every Mas file its
// last right-hand side, i.e. the report was written to the end.
bool IntervalIsWhole(const fs::path& dir, int distance, int i) {
  for (const char* kind : {"M", "S", "R"}) {
    const std::vector<fs::path> files = KindFiles(dir, distance, i, kind);
    if (files.empty()) return false;
    for (const fs::path& f : files) {
      if (!EndsRun(f)) return false;
    }
  }
  const std::vector<fs::path> mas = KindFiles(dir, distance, i, "Mas");
  if (mas.empty()) return false;
  for (const fs::path& f : mas) {
    if (ReadTail(f, 4096).find("mass without binom") == std::string::npos) return false;
  }
  return true;
}

// ---- Exact sums ----------------------------------------------------------

std::string AddDecimal(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int d = da + db + carry;
    sum.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  while (sum.size() > 1 && sum.back() == '0') sum.pop_back();
  std::reverse(sum.begin(), sum.end());
  return sum.empty() ? "0" : sum;
}

bool IsDecimal(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A Mas file: the five sums (weights 2, 4, 6, 8 and all; "NONE" for weight 8
// at length 8) and the five right-hand sides.
struct MassSums {
  std::string sum[5];
  std::string right[5];
};

bool ParseMas(const std::string& text, MassSums& m) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(Trim(line));
  // The sums are the first five lines with text (the file starts with
  // blank lines).
  std::size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  if (lines.size() < first + 5) return false;
  for (int w = 0; w < 5; ++w) {
    m.sum[w] = lines[first + w];
    if (!IsDecimal(m.sum[w]) && !(w == 3 && m.sum[w] == "NONE")) return false;
  }
  int found = 0;
  for (const std::string& line : lines) {
    const std::size_t eq = line.rfind("= ");
    const std::size_t colon = line.rfind(": ");
    for (int w = 0; w < 4; ++w) {
      const std::string label = "mass product right " + std::to_string(2 * (w + 1)) + " =";
      if (line.rfind(label, 0) == 0 && eq != std::string::npos) {
        m.right[w] = Trim(line.substr(eq + 2));
        ++found;
      }
    }
    if (line.rfind("mass without binom", 0) == 0 && colon != std::string::npos) {
      m.right[4] = Trim(line.substr(colon + 2));
      ++found;
    }
  }
  return found == 5;
}

// ---- Running one interval ------------------------------------------------

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string SelfDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// The program of an interval: next to sdcodes (an installed tree), in the
// build tree this sdcodes was built in, then on PATH.
std::string FindProgram(const std::string& name) {
  std::vector<std::string> places = {SelfDirectory()};
#ifdef SDCODES_PROGRAM_DIRS
  for (const std::string& d : SplitWords(SDCODES_PROGRAM_DIRS)) places.push_back(d);
#endif
  if (const char* path = std::getenv("PATH")) {
    std::string all = path;
    for (std::size_t from = 0;;) {
      const std::size_t colon = all.find(':', from);
      places.push_back(all.substr(from, colon - from));
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  for (const std::string& d : places) {
    if (d.empty()) continue;
    const fs::path p = fs::path(d) / name;
    if (access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p)) return p.string();
  }
  return "";
}

std::vector<std::string> IntervalCommand(const RunOptions& o, const Plan& plan,
                                         const fs::path& dir, const fs::path& work, int i) {
  const bool mpi = o.mpi_ranks > 0 || !o.launcher.empty();
  const std::string name = std::string(mpi ? "sdcodes-mpi-d" : "sdcodes-interactive-d") +
                           std::to_string(plan.distance);
  const std::string program = FindProgram(name);
  if (program.empty()) Fail(kExitUsage, "cannot find the program " + name);
  std::vector<std::string> argv;
  if (o.mpi_ranks > 0) {
    argv = {"mpirun", "-np", std::to_string(o.mpi_ranks)};
  } else if (!o.launcher.empty()) {
    argv = SplitWords(o.launcher);
  }
  argv.push_back(program);
  argv.insert(argv.end(), {"--input", (dir / "input").string(), "--interval-size",
                           std::to_string(plan.interval_size), "--interval", std::to_string(i),
                           "--print", "yes", "--dir", work.string() + "/"});
  if (plan.distance == 6) argv.insert(argv.end(), {"--target", std::to_string(plan.target)});
  if (plan.min_distance > 0)
    argv.insert(argv.end(), {"--min-distance", std::to_string(plan.min_distance)});
  return argv;
}

// SIGINT, SIGTERM or SIGHUP (a Slurm time limit, scancel, Ctrl-C) stop the
// run in order: the running interval is sent SIGTERM (a launcher passes it
// on to its ranks), its unfinished files stay out of intervals/, and the
// command ends with the verdict "interrupted" and 128 + the signal.
volatile std::sig_atomic_t g_signal = 0;
volatile pid_t g_child = 0;

extern "C" void OnStopSignal(int signal_number) {
  g_signal = signal_number;
  const pid_t child = g_child;
  if (child > 0) kill(child, SIGTERM);
}

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

// Runs argv with its output in log; the exit status, or 128 + signal.
int RunChild(const std::vector<std::string>& argv, const fs::path& log) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The interval ends with sdcodes run, even when that is killed: SIGTERM,
    // which a launcher (mpirun, srun) passes on to its ranks.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(kExitSignalBase + SIGTERM);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(kExitOutputCreate);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    close(in);
    close(out);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "sdcodes run: cannot start %s: %s\n", args[0], std::strerror(errno));
    _exit(127);
  }
  g_child = pid;
  if (g_signal != 0) kill(pid, SIGTERM);  // a signal came before the child was known
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_child = 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : kExitSignalBase + WTERMSIG(status);
}

enum class IntervalOutcome { kComplete, kRan, kFailed };

// Interval i: skipped when complete, else run in work/i/ and renamed into
// intervals/i/ once its run ended with status 0 and its files are whole.
IntervalOutcome DoInterval(const RunOptions& o, const Plan& plan, int i) {
  const fs::path dir = o.rundir;
  const fs::path done = dir / "intervals" / std::to_string(i);
  if (fs::exists(done) && IntervalIsWhole(done, plan.distance, i)) {
    return IntervalOutcome::kComplete;
  }
  const fs::path lock_path = dir / "work" / (std::to_string(i) + ".lock");
  // Close-on-exec: the lock belongs to this process only, so it ends with
  // it; a child that outlived a killed sdcodes run for a moment must not
  // keep the interval locked.
  const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) Fail(kExitOutputCreate, "cannot create " + lock_path.string());
  // Another process running this interval (the same array task submitted
  // twice) is waited for; its result is then looked at below.
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) Fail(kExitOutputCreate, "cannot lock " + lock_path.string());
  }
  // Looked at again under the lock: the other process may just have ended.
  IntervalOutcome outcome = IntervalOutcome::kFailed;
  std::error_code error;
  if (fs::exists(done) && IntervalIsWhole(done, plan.distance, i)) {
    outcome = IntervalOutcome::kComplete;
  } else {
    fs::remove_all(done, error);
    // Earlier attempts (of killed runs) are removed; this attempt writes
    // into a folder of its own, so nothing left of them can mix in.
    const std::string prefix = std::to_string(i) + ".";
    for (const auto& entry : fs::directory_iterator(dir / "work", error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name != prefix + "lock") fs::remove_all(entry.path(), error);
    }
    error.clear();
    const fs::path work = dir / "work" / (prefix + std::to_string(getpid()));
    fs::remove_all(work, error);
    fs::create_directories(work, error);
    if (error) Fail(kExitOutputCreate, "cannot create " + work.string());
    const std::vector<std::string> argv = IntervalCommand(o, plan, dir, work, i);
    // What ran, beside what it printed.
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
    if (!WriteFileAtomically(work / "command.txt", command + "\n")) {
      Fail(kExitOutputCreate, "cannot write into " + work.string());
    }
    const int status = RunChild(argv, work / "console.txt");
    if (status == 0 && IntervalIsWhole(work, plan.distance, i)) {
      for (const auto& entry : fs::directory_iterator(work)) SyncPath(entry.path());
      SyncPath(work);
      if (rename(work.c_str(), done.c_str()) == 0) {
        SyncPath(dir / "intervals");
        outcome = IntervalOutcome::kRan;
      }
    } else if (g_signal != 0) {
      fs::remove_all(work, error);  // stopped: nothing half-written is left behind
    } else {
      std::fprintf(stderr,
                   "sdcodes run: interval %d failed (exit status %d%s); its output is in %s\n",
                   i, status, status == 0 ? ", files incomplete" : "",
                   (work / "console.txt").c_str());
    }
  }
  close(lock);
  return outcome;
}

// ---- Merging -------------------------------------------------------------

// The merged list is the one `sdcodes merge` writes from the intervals' M
// files: every code checked again independently (nauty), equivalent
// duplicates left out, in an order of the classes alone, so that console,
// MPI and array runs of one classification give the same bytes.  Its
// recomputed sums must equal the programs' sums of the intervals, added
// exactly; the verdict is then the programs' own, on the whole list.
int Merge(const RunOptions& o, const Plan& plan) {
  const fs::path dir = o.rundir;
  std::vector<std::string> m_files;
  MassSums total;
  for (int w = 0; w < 5; ++w) total.sum[w] = "0";
  for (int i = 1; i <= plan.intervals; ++i) {
    const fs::path d = dir / "intervals" / std::to_string(i);
    for (const fs::path& f : KindFiles(d, plan.distance, i, "M")) m_files.push_back(f.string());
    std::vector<fs::path> mas = KindFiles(d, plan.distance, i, "Mas");
    // The MPI master's Mas file holds the sums of all its workers: either it
    // alone (MPI) or the one console file counts.
    if (mas.size() > 1) mas.resize(1);
    for (const fs::path& f : mas) {
      MassSums part;
      if (!ParseMas(ReadFile(f), part)) Fail(kExitIntervalFailed, f.string() + " cannot be read");
      for (int w = 0; w < 5; ++w) {
        if (part.sum[w] == "NONE") {
          total.sum[w] = "NONE";
        } else if (total.sum[w] != "NONE") {
          total.sum[w] = AddDecimal(total.sum[w], part.sum[w]);
        }
        total.right[w] = part.right[w];
      }
    }
  }
  PreparedList prepared;
  const int checked = PrepareList(m_files, 0, ListFilter{}, "run", prepared);
  if (checked != kExitSuccess) {
    std::printf("verdict: invalid\n");
    Fail(checked, "a code of the intervals failed its check; no merged list is written");
  }
  std::string error;
  const WriteResult written =
      WriteMergedFiles(prepared.codes, prepared.length, (dir / "").string(), error);
  if (written != WriteResult::kWritten) {
    Fail(written == WriteResult::kCannotCreate ? kExitOutputCreate : kExitOutputWrite,
         "the merged list: " + error);
  }
  MassSums recomputed;
  const bool read_back = ParseMas(ReadFile(dir / "Mas.txt"), recomputed);

  static const char* const kLabels[5] = {"sum2", "sum4", "sum6", "sum8", "aut sum"};
  static const char* const kRightLabels[5] = {
      "mass product right 2", "mass product right 4", "mass product right 6",
      "mass product right 8", "mass without binomial"};
  // The verdict of the programs, on the whole list: distance 6, the sum of
  // n!/|Aut C| against N(n); distance 4 (the codes of minimum distance 4
  // exactly), the weight-4 sum against M4(n).
  const std::uint32_t n = static_cast<std::uint32_t>(2 * plan.target);
  Large closed{};
  // A run filtered by minimum distance D: N>=4(n) counts its codes for
  // D = 4, no formula for D >= 6 (search/search.h).
  const bool filtered = plan.min_distance > 2;
  const bool no_formula = plan.min_distance > 4;
  if (plan.distance == 4) {
    MassWeight4Pairs(n, closed);
  } else if (filtered) {
    MassNoWeight2(n, closed);
  } else {
    MassWithoutBinomial(n, closed);
  }
  std::string expected;
  for (int i = 0; i < closed.length; ++i) expected += static_cast<char>('0' + closed.digits[i]);
  const std::string& found = total.sum[plan.distance == 4 ? 1 : 4];
  std::printf("codes: %zu\n", prepared.codes.size());
  for (int w = 0; w < 5; ++w) {
    std::printf("%s: %s   %s: %s\n", kLabels[w], total.sum[w].c_str(), kRightLabels[w],
                total.right[w].c_str());
  }
  if (filtered) std::printf("filter: minimum distance >= %d\n", plan.min_distance);
  if (no_formula) {
    std::printf("mass check: none, no mass formula counts the codes of minimum distance >= %d "
                "alone\nfound mass: %s\n", plan.min_distance, found.c_str());
  } else {
    std::printf("mass check: %s over the codes found against %s(%u)\n",
                plan.distance == 4 ? "sum of A_4 n!/|Aut|" : "sum of n!/|Aut|",
                plan.distance == 4 ? "M4" : filtered ? "N>=4" : "N", n);
    std::printf("found mass: %s\nexpected mass: %s\n", found.c_str(), expected.c_str());
  }
  // Two codes of the intervals that are equivalent, or sums that the
  // independent recomputation does not confirm, make the run's list wrong.
  bool agree = read_back;
  for (int w = 0; w < 5 && agree; ++w) {
    agree = recomputed.sum[w] == total.sum[w] ||
            (total.sum[w] == "NONE" && recomputed.sum[w] == "0");
  }
  if (prepared.duplicates > 0 || !agree) {
    std::fprintf(stderr,
                 "sdcodes run: the intervals hold %zu equivalent duplicates%s; the list of "
                 "the run is wrong\n",
                 prepared.duplicates,
                 agree ? "" : ", and the sums recomputed from the codes differ from the "
                              "programs' sums");
    std::printf("verdict: invalid\n");
    std::fflush(stdout);
    return kExitCheckInvalid;
  }
  const bool complete = found == expected;
  std::printf("verdict: %s\n", no_formula ? "filtered" : complete ? "complete" : "partial");
  std::fflush(stdout);
  return complete || no_formula ? kExitSuccess : kExitCheckPartial;
}

// ---- The command ---------------------------------------------------------

std::string Duration(double seconds) {
  char text[64];
  const long s = static_cast<long>(seconds + 0.5);
  if (s < 60) {
    std::snprintf(text, sizeof text, "%ld s", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%ld min %ld s", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld h %ld min", s / 3600, s / 60 % 60);
  }
  return text;
}

int RunClassification(const RunOptions& given) {
  // The children are given absolute paths: a launcher may start them in
  // another working directory (or on another node).
  RunOptions o = given;
  std::error_code error;
  o.rundir = fs::absolute(given.rundir, error).lexically_normal().string();
  if (error) Fail(kExitUsage, "cannot resolve " + given.rundir);
  if (o.rundir.size() > 1 && o.rundir.back() == '/') o.rundir.pop_back();
  const Plan plan = MakeOrCheckPlan(o);
  if (o.plan_only) {
    std::printf("%d\n", plan.intervals);
    return kExitSuccess;
  }
  if (o.only_interval > plan.intervals) {
    Fail(kExitUsage, "--interval must be between 1 and " + std::to_string(plan.intervals));
  }
  const int first = o.only_interval > 0 ? o.only_interval : 1;
  const int last = o.only_interval > 0 ? o.only_interval : plan.intervals;
  // Intervals complete so far, also those other processes completed.
  const auto count_done = [&] {
    int n = 0;
    for (int i = 1; i <= plan.intervals; ++i) {
      if (fs::exists(fs::path(o.rundir) / "intervals" / std::to_string(i))) ++n;
    }
    return n;
  };
  int done = count_done();
  std::fprintf(stderr, "sdcodes run: %d of %d intervals complete\n", done, plan.intervals);
  int failed = 0;
  int ran = 0;
  double seconds_run = 0;
  CatchStopSignals();
  for (int i = first; i <= last; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const IntervalOutcome outcome = g_signal == 0 ? DoInterval(o, plan, i) : IntervalOutcome::kFailed;
    if (g_signal != 0) {
      std::fprintf(stderr,
                   "sdcodes run: stopped by signal %d; %d of %d intervals complete, run the "
                   "same command again to resume\n",
                   static_cast<int>(g_signal), count_done(), plan.intervals);
      std::printf("verdict: interrupted\n");
      std::fflush(stdout);
      return kExitSignalBase + g_signal;
    }
    if (outcome == IntervalOutcome::kComplete) continue;
    if (outcome == IntervalOutcome::kFailed) {
      ++failed;
      continue;
    }
    seconds_run += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++ran;
    done = count_done();
    const int left = plan.intervals - done;
    std::fprintf(stderr, "sdcodes run: interval %d complete, %d of %d done", i, done,
                 plan.intervals);
    if (o.only_interval == 0 && left > 0) {
      std::fprintf(stderr, ", about %s left", Duration(seconds_run / ran * left).c_str());
    }
    std::fputs("\n", stderr);
  }
  if (failed > 0) {
    Fail(kExitIntervalFailed, std::to_string(failed) +
                                  " interval(s) failed; run the same command again to retry them");
  }
  // An array task merges only when its interval was the last one missing.
  for (int i = 1; i <= plan.intervals; ++i) {
    const fs::path d = fs::path(o.rundir) / "intervals" / std::to_string(i);
    if (!fs::exists(d)) {
      if (o.only_interval == 0) {
        Fail(kExitIntervalFailed, "interval " + std::to_string(i) + " is missing");
      }
      return kExitSuccess;
    }
  }
  return Merge(o, plan);
}

}  // namespace

void AddRunCommand(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand(
      "run", "run a whole classification interval by interval; a rerun with the same RUNDIR "
             "resumes, skipping the intervals that are complete");
  run->add_option("--distance", options->distance, "4 or 6: which programs run the intervals")
      ->required()
      ->check(CLI::IsMember({4, 6}));
  run->add_option("--input", options->input, "input matrix file")
      ->required()
      ->type_name("FILE");
  run->add_option("--target", options->target,
                  "dimension of the constructed codes (distance 6; default 21)")
      ->type_name("K");
  run->add_option("--min-distance", options->min_distance,
                  "only the codes of minimum distance >= D (distance 6; part of the plan): "
                  "D = 4 is judged by N>=4(n), from D = 6 on the verdict is 'filtered'")
      ->type_name("D");
  run->add_option("--interval-size", options->interval_size,
                  "matrices per interval (default 1000)")
      ->type_name("S");
  CLI::Option* mpi = run->add_option("--mpi", options->mpi_ranks,
                                     "run each interval with mpirun -np N and the MPI program")
                         ->type_name("N")
                         ->check(CLI::Range(2, 1 << 20));
  CLI::Option* launcher =
      run->add_option("--launcher", options->launcher,
                      "run each interval with the MPI program under this command, split into "
                      "words (no shell), e.g. 'srun --mpi=pmix'")
          ->type_name("CMD");
  mpi->excludes(launcher);
  run->add_option("--interval", options->only_interval,
                  "run interval I only (one task of a job array); the list is merged when "
                  "this was the last interval missing")
      ->type_name("I")
      ->check(CLI::PositiveNumber);
  run->add_flag("--plan-only", options->plan_only,
                "write or check the plan, print the number of intervals and stop");
  run->add_option("RUNDIR", options->rundir, "folder of the run (created when missing)")
      ->required();
  run->callback([options] {
    const int status = RunClassification(*options);
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
  });
}

}  // namespace sdcodes
