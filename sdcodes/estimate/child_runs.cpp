/*
 * Runs a batch of jobs as child processes, several at a time, and hands the checked output of each
 * to a callback. RunJobs gives each job a directory of its own, starts the child there, waits for
 * whichever child ends next, has ReadOutputs compare the files with each other, and removes the
 * directory after the callback. The signal handler and the loop share only g_signal: once it is
 * set no job is started and results are dropped. CatchStopSignals must come first for signals to
 * be handled this way. MeasureStartUp sends a tiny code through the same loop to find the
 * processor time that later calls subtract.
 */
#include "sdcodes/estimate/child_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sdcodes/estimate/quantities.h"
#include "sdcodes/programs.h"

namespace sdcodes::estimate {

namespace {

namespace fs = std::filesystem;

// Written by the handler, hence the type. It is not set back to 0 here, so after a signal every
// later RunJobs starts nothing and returns false.
volatile std::sig_atomic_t g_signal = 0;

void OnStopSignal(int signal_number) { g_signal = signal_number; }

// A missing file gives an empty string, not an error; ReadOutputs notices it by its tests on size
// and line count.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Trims each line but keeps blank ones as empty strings, because the R file is read by line
// position. "END " becomes "END".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t a = line.find_first_not_of(" \t\r");
    const std::size_t b = line.find_last_not_of(" \t\r");
    lines.push_back(a == std::string::npos ? "" : line.substr(a, b - a + 1));
  }
  return lines;
}

// The child changes into dir before the program starts, so dir must be an absolute path for these
// arguments to reach the same files. A min_distance of 0 leaves the option out.
std::vector<std::string> Command(const Job& job, const PoolSettings& s, const fs::path& dir) {
  std::vector<std::string> argv = s.launcher;
  argv.push_back(job.distance == 4 ? s.program_d4 : s.program_d6);
  argv.insert(argv.end(), {"--input", (dir / "in").string(), "--print", "yes", "--dir",
                           dir.string() + "/"});
  if (job.distance == 6) argv.insert(argv.end(), {"--target", std::to_string(job.target)});
  if (job.min_distance > 0) {
    argv.insert(argv.end(), {"--min-distance", std::to_string(job.min_distance)});
  }
  return argv;
}

// Returns in the parent only, with the child's pid or -1. The child leaves through _exit, so stdio
// buffers copied from the parent are not written twice.
pid_t Start(const std::vector<std::string>& argv, const fs::path& dir) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The death signal is not sent if the parent was gone before prctl took effect; a changed parent
  // pid reveals that case.
  if (getppid() != parent) _exit(128 + SIGTERM);
  if (chdir(dir.c_str()) != 0) _exit(126);
  ExecWithLog(argv, (dir / "console.txt").string(), 126, "cannot start ");
}

// The last lines of the console output, for a failure message.
std::string ConsoleTail(const fs::path& dir) {
  const std::string text = ReadWhole(dir / "console.txt");
  const std::size_t from = text.size() > 300 ? text.size() - 300 : 0;
  return text.substr(from);
}

// Reads back the files of a finished run and checks them against each
// other: the R file's count of codes, the records of the M file, and the
// mass sum of the Mas file against the sum over the records.
void ReadOutputs(const Job& job, const fs::path& dir, JobOutput& out) {
  const std::string suffix = job.distance == 4 ? "_d4.txt" : ".txt";
  const fs::path m = dir / ("1M" + suffix);
  const fs::path s = dir / ("1S" + suffix);
  const std::vector<std::string> r = Lines(ReadWhole(dir / ("1R" + suffix)));
  const std::vector<std::string> mas = Lines(ReadWhole(dir / ("1Mas" + suffix)));
  // The sixth line is the end mark. Testing the line count first also makes r[3], the number of
  // codes, available below.
  if (r.size() < 6 || r[5] != "END") {
    out.failure = "its R file is incomplete";
    return;
  }
  if (!ReadCodeFile(m.string(), out.codes) || !out.codes.problems.empty()) {
    out.failure = "its M file cannot be read" +
                  (out.codes.problems.empty() ? std::string() : ": " + out.codes.problems[0].text);
    return;
  }
  const long long found = std::atoll(r[3].c_str());
  if (found != static_cast<long long>(out.codes.records.size())) {
    out.failure = "its R file counts " + r[3] + " codes, its M file holds " +
                  std::to_string(out.codes.records.size());
    return;
  }
  std::error_code error;
  const auto s_size = fs::file_size(s, error);
  const std::string s_text = ReadWhole(s);
  // This text is not trimmed, so the mark is five bytes with its blank and newline. They are left
  // out of s_bytes: a file of 1205 bytes counts as 1200.
  if (error || s_text.size() < 5 || s_text.compare(s_text.size() - 5, 5, "END \n") != 0) {
    out.failure = "its S file is incomplete";
    return;
  }
  out.s_bytes = s_size - 5;
  // The Mas file: the sums of weights 2, 4, 6, 8 ("NONE" and a blank line
  // at length 8) and the sum of n!/|Aut C|, between blank lines.
  std::vector<std::string> sums;
  for (const std::string& line : mas) {
    // "NONE" is not blank and keeps its place, so the mass sum is at index 4 at length 8 as well.
    if (!line.empty()) sums.push_back(line);
  }
  if (sums.size() < 5) {
    out.failure = "its Mas file is incomplete";
    return;
  }
  double mass = 0;
  for (const CodeRecord& c : out.codes.records) {
    mass += FactorialAsDouble(c.n) / std::strtod(c.aut_order.c_str(), nullptr);
  }
  const double written = std::strtod(sums[4].c_str(), nullptr);
  // Both sums are rounded to double, so they are compared with a relative tolerance, which turns
  // absolute for sums below 1. For a sum of 2e12 a difference of up to 2000 passes.
  if (std::fabs(written - mass) > 1e-9 * std::max(std::fabs(written), 1.0)) {
    out.failure = "its Mas file's sum " + sums[4] +
                  " differs from the sum over its M file";
  }
}

struct Progress {
  std::string label;
  std::size_t total = 0;
  bool terminal = false;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown{};
};

void ShowProgress(Progress& p, std::size_t done, bool last) {
  const auto now = std::chrono::steady_clock::now();
  const double since = std::chrono::duration<double>(now - p.shown).count();
  // A terminal line is renewed at most four times a second, a log gets a line at most every 30
  // seconds; the last call prints regardless.
  if (!last && since < (p.terminal ? 0.25 : 30.0)) return;
  p.shown = now;
  const long seconds =
      static_cast<long>(std::chrono::duration<double>(now - p.start).count());
  // 3725 seconds appear as 1:02:05. On a terminal the line is overwritten in place until the last
  // call ends it with a newline.
  std::fprintf(stderr, "%ssdcodes estimate: %s: %zu of %zu runs, %ld:%02ld:%02ld%s",
               p.terminal ? "\r" : "", p.label.c_str(), done, p.total, seconds / 3600,
               seconds / 60 % 60, seconds % 60, p.terminal && !last ? "\033[K" : "\n");
  std::fflush(stderr);
}

}  // namespace

void CatchStopSignals() {
  // The flags stay 0, without SA_RESTART, so that a signal makes wait4 in RunJobs return with
  // EINTR instead of waiting on.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

int StopSignal() { return g_signal; }

// Calls done in the order the jobs end, not in index order, and on the calling thread. A failed
// job is reported through its failure text and does not stop the others; false is returned only
// after a stop signal, when some jobs may have had no callback.
bool RunJobs(const std::vector<Job>& jobs, const PoolSettings& settings, const std::string& label,
             const std::function<void(std::size_t, JobOutput&)>& done) {
  struct Running {
    std::size_t index;
    fs::path dir;
  };
  std::map<pid_t, Running> running;
  Progress progress;
  progress.label = label;
  progress.total = jobs.size();
  progress.terminal = settings.progress && isatty(2);
  std::size_t next = 0;
  std::size_t finished = 0;
  std::error_code error;
  while (finished < jobs.size()) {
    while (g_signal == 0 && next < jobs.size() &&
           static_cast<int>(running.size()) < std::max(1, settings.jobs)) {
      const fs::path dir = fs::path(settings.work) / std::to_string(next);
      fs::create_directories(dir, error);
      // The temporary stream is closed at the end of this statement, so the input is on hand
      // before the child starts.
      std::ofstream(dir / "in", std::ios::binary) << jobs[next].input;
      const pid_t pid = Start(Command(jobs[next], settings, dir), dir);
      if (pid < 0) {
        JobOutput out;
        out.failure = std::string("cannot start a run: ") + std::strerror(errno);
        done(next, out);
        // A job that could not be started counts as finished; otherwise the outer loop would wait
        // for it.
        ++finished;
      } else {
        running[pid] = Running{next, dir};
      }
      ++next;
    }
    if (running.empty()) break;
    int status = 0;
    rusage usage{};
    // wait4 also gives the processor time of this one child, which waitpid would not.
    const pid_t pid = wait4(-1, &status, 0, &usage);
    if (pid < 0) {
      if (errno != EINTR) break;
      if (g_signal != 0) {
        // After passing the signal on, the loop keeps collecting children until none is left, and
        // the refill above starts no more.
        for (const auto& [child, r] : running) kill(child, SIGTERM);
      }
      continue;
    }
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const Running r = it->second;
    running.erase(it);
    ++finished;
    if (g_signal == 0) {
      JobOutput out;
      out.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                        usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
      // Never below 0: a run of 0.02 s with a start-up of 0.03 s counts as 0.
      out.cpu_seconds = std::max(
          0.0, out.cpu_seconds - (jobs[r.index].distance == 4 ? settings.startup_d4
                                                              : settings.startup_d6));
      // A child killed by a signal gets 128 + its number, as in a shell: signal 9 gives 137.
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (code != 0) {
        out.failure = "the run ended with status " + std::to_string(code) + ": " +
                      ConsoleTail(r.dir);
      } else {
        ReadOutputs(jobs[r.index], r.dir, out);
      }
      done(r.index, out);
      if (settings.progress) ShowProgress(progress, finished, false);
    }
    // Only after done, since ReadOutputs and ConsoleTail read from this directory.
    fs::remove_all(r.dir, error);
  }
  // Children are left here only when wait4 failed; they are ended and collected before their
  // directories go.
  for (const auto& [child, r] : running) {
    kill(child, SIGTERM);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    fs::remove_all(r.dir, error);
  }
  if (settings.progress && g_signal == 0) ShowProgress(progress, finished, true);
  return g_signal == 0;
}

bool MeasureStartUp(PoolSettings& settings) {
  // The [4,2] code i2 + i2 in standard form.
  const std::string code = "? 2 4\n1010\n0101\n";
  constexpr int kRuns = 8;
  bool fine = true;
  for (int distance : {4, 6}) {
    const std::string& program = distance == 4 ? settings.program_d4 : settings.program_d6;
    if (program.empty()) continue;
    std::vector<Job> jobs(kRuns, Job{distance, 3, 0, code});
    std::vector<double> seconds;
    PoolSettings quiet = settings;
    quiet.progress = false;
    // The copy subtracts nothing, so an earlier measurement cannot distort the new one.
    quiet.startup_d4 = quiet.startup_d6 = 0;
    const bool ran = RunJobs(jobs, quiet, "start-up", [&](std::size_t, JobOutput& out) {
      if (!out.failure.empty()) fine = false;
      seconds.push_back(out.cpu_seconds);
    });
    if (!ran || !fine || seconds.empty()) return false;
    // Of 8 sorted times index 4 is taken, the upper median, so one slow run does not shift the
    // figure.
    std::sort(seconds.begin(), seconds.end());
    (distance == 4 ? settings.startup_d4 : settings.startup_d6) = seconds[seconds.size() / 2];
  }
  return true;
}

std::string RecordText(const CodeRecord& record) {
  std::string text = "? " + std::to_string(record.k) + " " + std::to_string(record.n) + " 2 " +
                     record.serial + " " + record.aut_order + "\n";
  for (int r = 0; r < record.k; ++r) {
    for (int j = 0; j < record.n; ++j) {
      // Column j is bit n-1-j, so with n = 4 a row of value 10 is written as 1010.
      text.push_back(((record.rows[r] >> (record.n - 1 - j)) & 1) ? '1' : '0');
    }
    text.push_back('\n');
  }
  for (long long w : record.weights) text += std::to_string(w) + " ";
  text += "\n";
  return text;
}

}  // namespace sdcodes::estimate
