/*
 * Fixes the parameters of a run once and holds every later call to them. MakeOrCheckPlan drives
 * the rest: it summarises the input, derives the plan the options ask for, stores the input copy
 * and the plan if RUNDIR has none, then reads the stored plan back and compares. Several processes
 * may do this at the same time in one RUNDIR, so the plan file is the one point of agreement, and
 * the plan returned is the stored one. The input is identified by its size and a 64-bit hash of
 * its content.
 */
#include "sdcodes/run/plan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "run/exit_status.h"
#include "search/search.h"
#include "sdcodes/lists/durable_file.h"
#include "sdcodes/run/interval_files.h"
#include "sdcodes/run/run_failure.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;

// Part of the stored format in effect: with another multiplier the same input hashes differently,
// and existing plans no longer match.
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
// SummariseFile looks for the first '?' only in this many bytes; if it stands later, the dimension
// comes out as 0.
constexpr std::size_t kHeadBytes = 1 << 16;
constexpr int kDefaultTarget = 21;  // the programs' default and largest target

// The number right after the first '?' of text.
int DimensionAfterFirstRecord(const std::string& text) {
  // The result is 0 when there is no '?' or no number behind it.
  const std::size_t mark = text.find('?');
  int dimension = 0;
  if (mark != std::string::npos) std::sscanf(text.c_str() + mark + 1, "%d", &dimension);
  return dimension;
}

// A durable copy of the input under its final name in RUNDIR.
bool CopyFileDurably(const std::string& from, const std::string& to, std::string& error) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) {
    error = "cannot read \"" + from + "\": " + std::strerror(errno);
    return false;
  }
  DurableFile out;
  bool ok = OpenDurable(out, to, error);
  char buffer[1 << 16];
  std::size_t got;
  while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (std::fwrite(buffer, 1, got, out.stream) != got) {
      error = "cannot write \"" + to + "\": " + std::strerror(errno);
      ok = false;
    }
  }
  // fread returns 0 on an error as well as at the end of the file; without this test a cut-off
  // copy would be committed.
  if (ok && std::ferror(in)) {
    error = "cannot read \"" + from + "\"";
    ok = false;
  }
  std::fclose(in);
  // Nothing is committed after a failure, so a partial copy is not taken for the input.
  if (!ok) {
    AbandonDurable(out);
    return false;
  }
  return CommitDurable(out, error);
}

// The plan file appears whole and only once: written durably under a name
// of this process, then linked to "plan" (which fails when another process
// linked its plan first).
void CreatePlanOnce(const fs::path& plan_path, const Plan& plan) {
  const std::string mine = plan_path.string() + ".new." + std::to_string(getpid());
  std::string error;
  if (!WriteFileDurably(mine, PlanText(plan), error)) FailRun(kExitOutputCreate, error);
  const bool linked = link(mine.c_str(), plan_path.c_str()) == 0;
  // Saved at once, because the unlink below may overwrite errno.
  const int cause = errno;
  unlink(mine.c_str());
  // EEXIST means that another process planned first. That is no error here: its plan stands, and
  // MakeOrCheckPlan compares it with what this call asked for.
  if (!linked && cause != EEXIST) {
    FailRun(kExitOutputCreate, "cannot write " + plan_path.string() + ": " + std::strerror(cause));
  }
  SyncFolder(plan_path.parent_path().string());
}

}  // namespace

// One pass over the file yields the size, hash, record count and first dimension. A file that
// cannot be opened returns the summary as it was initialised.
InputSummary SummariseFile(const std::string& path) {
  InputSummary sum;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return sum;
  std::string head;  // the start of the file, where the first '?' is
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    for (std::size_t i = 0; i < got; ++i) {
      const unsigned char c = static_cast<unsigned char>(buffer[i]);
      // The byte is mixed in before the multiplication, so the order of the bytes counts; the
      // product wraps modulo 2^64.
      sum.hash = (sum.hash ^ c) * kFnvPrime;
      // Each '?' marks one record, so the count needs no parsing of the records.
      if (c == '?') ++sum.records;
    }
    if (head.size() < kHeadBytes) head.append(buffer, std::min(got, kHeadBytes - head.size()));
    sum.bytes += got;
  }
  sum.readable = std::ferror(in) == 0;
  std::fclose(in);
  sum.first_dimension = DimensionAfterFirstRecord(head);
  return sum;
}

int FirstDimension(const std::string& path) {
  std::string head;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[1 << 12];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      head.append(buffer, got);
      const std::size_t mark = head.find('?');
      // Reads on until more than 64 bytes follow the start of the mark, so that a number split
      // between two reads is not cut short.
      if (mark != std::string::npos && head.size() > mark + 64) break;
    }
    std::fclose(in);
  }
  return DimensionAfterFirstRecord(head);
}

// The fixed lines are the ones ParsePlan scans. The optional lines appear only when set, and the
// flags are appended outside the buffer because their length has no bound.
std::string PlanText(const Plan& p) {
  char text[512];
  std::snprintf(text, sizeof text,
                "sdcodes run plan\ndistance %d\ntarget %d\ninterval-size %d\nrecords %d\n"
                "intervals %d\ninput-bytes %llu\ninput-hash %016llx\n",
                p.distance, p.target, p.interval_size, p.records, p.intervals,
                static_cast<unsigned long long>(p.input_bytes),
                static_cast<unsigned long long>(p.input_hash));
  std::string all = text;
  if (!p.program_flags.empty()) all += "program-flags " + p.program_flags + "\n";
  if (p.min_distance > 0) all += "min-distance " + std::to_string(p.min_distance) + "\n";
  return all;
}

bool ParsePlan(const std::string& text, Plan& p) {
  unsigned long long bytes = 0;
  unsigned long long hash = 0;
  int used = 0;
  // The final %n stores how many characters were used and is not counted in the result, so 7 means
  // that every fixed value was read. The optional lines start at that position.
  const int got = std::sscanf(text.c_str(),
                              "sdcodes run plan\ndistance %d\ntarget %d\ninterval-size %d\n"
                              "records %d\nintervals %d\ninput-bytes %llu\ninput-hash %llx\n%n",
                              &p.distance, &p.target, &p.interval_size, &p.records,
                              &p.intervals, &bytes, &hash, &used);
  p.input_bytes = bytes;
  p.input_hash = hash;
  p.program_flags.clear();
  // Both optional values are reset first, so a plan without their lines does not keep what the
  // caller's object held.
  p.min_distance = 0;
  if (got != 7) return false;
  // The optional lines, each "key value".
  const std::string flags_key = "program-flags ";
  const std::string distance_key = "min-distance ";
  std::size_t at = static_cast<std::size_t>(used);
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.compare(0, flags_key.size(), flags_key) == 0) {
      p.program_flags = line.substr(flags_key.size());
    } else if (line.compare(0, distance_key.size(), distance_key) == 0) {
      p.min_distance = std::atoi(line.c_str() + distance_key.size());
      // atoi gives 0 for text that is not a number, so such a line is refused too.
      if (p.min_distance <= 0) return false;
    } else if (!line.empty()) {
      // An unknown line makes the whole plan unreadable; skipping it would resume the run without
      // a setting it was planned with.
      return false;
    }
    at = end + 1;
  }
  return true;
}

// Ends the call on options that do not fit the input or each other. The target is settled first,
// since the later limits depend on it.
Plan AskedPlan(const RunOptions& o, const InputSummary& input) {
  Plan want;
  want.distance = o.distance;
  want.records = input.records;
  const int first_dimension = input.first_dimension;
  if (want.records == 0) FailRun(kExitBadInput, "the input file " + o.input + " holds no record");
  // At distance 4 the input alone decides: a first dimension of 10 gives target 12.
  want.target = o.distance == 4 ? first_dimension + 2 : (o.target > 0 ? o.target : kDefaultTarget);
  if (o.distance == 4 && o.target > 0 && o.target != want.target) {
    FailRun(kExitUsage, "--target " + std::to_string(o.target) +
                            " cannot be met: distance 4 always extends by two dimensions, "
                            "here to the file's dimension + 2 = " +
                            std::to_string(want.target) + " (--target is for distance 6)");
  }
  // With a first dimension of 16, targets 17 to 21 are accepted.
  if (o.distance == 6 && (want.target <= first_dimension || want.target > kDefaultTarget)) {
    FailRun(kExitUsage, "--target must be between " + std::to_string(first_dimension + 1) +
                            " and " + std::to_string(kDefaultTarget));
  }
  if (o.interval_size < 1) FailRun(kExitUsage, "--interval-size must be at least 1");
  // The programs refuse a size above the number of records; one interval
  // then holds them all.
  want.interval_size = std::min(o.interval_size, want.records);
  // Rounds up so that a shorter last interval is counted: 10 records at size 4 give (10 + 3) / 4 =
  // 3 intervals, of 4, 4 and 2. Size 50 is first lowered to 10 and gives (10 + 9) / 10 = 1.
  want.intervals = (want.records + want.interval_size - 1) / want.interval_size;
  want.input_bytes = input.bytes;
  want.input_hash = input.hash;
  for (const std::string& flag : o.program_flags) {
    // Joined with single blanks, at which IntervalCommand splits them again, so one flag must not
    // contain a blank.
    want.program_flags += (want.program_flags.empty() ? "" : " ") + flag;
  }
  if (o.min_distance > 0 && o.distance != 6) {
    FailRun(kExitUsage, "--min-distance needs --distance 6");
  }
  if (o.min_distance > 0 && !MinimumDistanceAllowed(o.min_distance, want.target)) {
    FailRun(kExitUsage, "--min-distance must be an even number from " +
                            std::to_string(SmallestMinimumDistance(want.target)) + " to " +
                            std::to_string(LargestMinimumDistance(want.target)) +
                            " for target dimension " + std::to_string(want.target));
  }
  want.min_distance = o.min_distance;
  return want;
}

// Names the first field that differs, or returns an empty text when none does. The numbers of
// records and intervals are not compared, as they follow from the content and the interval size.
// The hash is shown in decimal here but stored in hexadecimal.
std::string PlanDifference(const std::string& rundir, const Plan& have, const Plan& want) {
  const auto number = [](unsigned long long v) { return std::to_string(v); };
  const struct {
    const char* what;
    std::string planned, asked;
  } fields[] = {
      {"distance", number(static_cast<unsigned>(have.distance)),
       number(static_cast<unsigned>(want.distance))},
      {"target dimension", number(static_cast<unsigned>(have.target)),
       number(static_cast<unsigned>(want.target))},
      {"interval size", number(static_cast<unsigned>(have.interval_size)),
       number(static_cast<unsigned>(want.interval_size))},
      {"input file (size)", number(have.input_bytes), number(want.input_bytes)},
      {"input file (content)", number(have.input_hash), number(want.input_hash)},
      {"set of program flags", "'" + have.program_flags + "'", "'" + want.program_flags + "'"},
      {"minimum distance", number(static_cast<unsigned>(have.min_distance)),
       number(static_cast<unsigned>(want.min_distance))},
  };
  for (const auto& f : fields) {
    if (f.planned != f.asked) {
      return rundir + " was planned with another " + f.what + " (" + f.planned + ", now " +
             f.asked + "); resume with the planned parameters or use another RUNDIR";
    }
  }
  return "";
}

bool ReadPlan(const std::string& rundir, Plan& plan) {
  return ParsePlan(ReadWholeFile((fs::path(rundir) / "plan").string()), plan);
}

Plan MakeOrCheckPlan(const RunOptions& o) {
  std::error_code error;
  if (!fs::is_regular_file(o.input, error)) {
    FailRun(kExitInputUnreadable, "the input file " + o.input + " is missing or not a regular file");
  }
  const InputSummary input = SummariseFile(o.input);
  if (!input.readable) FailRun(kExitInputUnreadable, "cannot read the input file " + o.input);
  const Plan want = AskedPlan(o, input);

  const fs::path dir = o.rundir;
  fs::create_directories(dir / "work", error);
  fs::create_directories(dir / "intervals", error);
  if (error) FailRun(kExitOutputCreate, "cannot create " + o.rundir + ": " + error.message());
  const fs::path plan_path = dir / "plan";
  if (!fs::exists(plan_path)) {
    std::string why;
    // The copy comes before the plan, so whoever finds a plan also finds its input. A copy left by
    // a call that stopped in between is kept and must pass the hash test below.
    if (!fs::exists(dir / "input") && !CopyFileDurably(o.input, dir / "input", why)) {
      FailRun(kExitOutputCreate, why);
    }
    CreatePlanOnce(plan_path, want);
  }
  Plan have;
  // Read back even right after writing, because another process may have linked its plan first.
  if (!ReadPlan(o.rundir, have)) {
    FailRun(kExitPlanMismatch, plan_path.string() + " is not a plan of sdcodes run");
  }
  const std::string difference = PlanDifference(o.rundir, have, want);
  if (!difference.empty()) FailRun(kExitPlanMismatch, difference);
  // The programs read this copy and not the file given as --input, so a copy changed since
  // planning would mix two inputs in one run. The test reads the whole copy on every call.
  const InputSummary copy = SummariseFile(dir / "input");
  if (copy.hash != have.input_hash || copy.bytes != have.input_bytes) {
    FailRun(kExitPlanMismatch, (dir / "input").string() + " no longer holds the planned input");
  }
  return have;
}

}  // namespace sdcodes
