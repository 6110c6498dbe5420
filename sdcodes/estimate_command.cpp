// sdcodes estimate: how many codes a classification step will find, what
// mass they carry and how many CPU-hours and bytes it will take, from a
// stratified sample of its input list, before the run.
//
//   sdcodes estimate --distance 4|6 --input LIST [--target K] [--min-distance D]
//                    [--sample N] [--children N] [--seed S] [--jobs J | --launcher CMD]
//   sdcodes estimate --census --input LIST ...
//
// Every code of the target has exactly one canonical parent in the input
// list, so the number of codes at the target, their mass, the CPU time and
// the bytes written are sums over the input codes of what each one yields.
// Each sampled code is extended completely by the programs themselves (one
// child process per code, in a folder of its own), which gives unbiased
// estimates of all these sums with their standard errors; where the
// classification is known exactly (the mass formulas, the counts of
// lengths up to 38) the table shows the exact value beside the interval.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/estimate/child_runs.h"
#include "sdcodes/estimate/input_list.h"
#include "sdcodes/estimate/report.h"
#include "sdcodes/estimate/survey.h"
#include "sdcodes/lists/code_list.h"
#include "sdcodes/lists/usable_cpus.h"
#include "sdcodes/programs.h"

namespace sdcodes {

namespace {

namespace fs = std::filesystem;
using namespace estimate;

// Turns the command line into one sampling survey and its printed report. AddEstimateCommand binds
// the options to this struct, and its callback hands them to RunEstimate, which checks them, reads
// the list and fills SurveyOptions and PoolSettings. Only then does it create the work folder,
// measure the programs' start-up, run the survey and print. Refusals and failed runs leave through
// Fail as a CLI::RuntimeError carrying the exit status. A stop by signal comes back as a return
// value, which the callback turns into the same exception.
struct EstimateOptions {
  // 0 stands for not given: the option itself admits just 4 and 6, so RunEstimate can tell from it
  // whether --distance was used.
  int distance = 0;
  bool census = false;
  std::string input;
  // 0 leaves the choice to the route: 21 for distance 6, the list's dimension + 2 for distance 4
  // and the census.
  int target = 0;
  int min_distance = -1;  // -1: not given
  int sample = 1000;
  int sample_d4 = 0;
  int children = 0;
  int pilot = 0;
  int blocks = 4;
  unsigned long long seed = 1;
  int jobs = 0;
  std::string launcher;
  // Goes into the report header alone; the number of runs side by side comes from jobs.
  int cores = 0;
  bool no_progress = false;
};

// Leaves by an exception, so code after a call is not reached. It does not remove the work folder:
// once that exists, callers delete it first.
[[noreturn]] void Fail(int status, const std::string& message) {
  std::fprintf(stderr, "sdcodes estimate: %s\n", message.c_str());
  throw CLI::RuntimeError(status);
}

// Whether the program's --help names the option (the filter of the
// minimum distance is an option of newer builds only).
bool ProgramTakes(const std::string& program, const std::string& option) {
  const std::string command = "'" + program + "' --help 2>/dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  // A pipe that cannot be opened counts as a missing option, so the caller stops before any
  // sampled code is run.
  if (p == nullptr) return false;
  // The whole help text is gathered before the search, so an option name split between two
  // 4096-byte reads is still found.
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, got);
  pclose(p);
  return text.find(option) != std::string::npos;
}

// Usage and input errors are all refused before the temporary folder is created, so those exits
// leave nothing to clean up. Returns kExitSuccess or, after a signal, kExitSignalBase plus its
// number; other failures throw.
int RunEstimate(const EstimateOptions& o) {
  // Equality catches both wrong cases at once: --census with --distance 4 gives true == true,
  // neither option gives false == false.
  if (o.census == (o.distance != 0)) {
    Fail(kExitUsage, "give either --distance 4|6 or --census");
  }
  if (o.min_distance != -1 && o.distance != 6) {
    Fail(kExitUsage, "--min-distance filters the distance-6 program: it needs --distance 6");
  }
  // A spread, and with it a standard error, cannot be estimated from a single draw.
  if (o.sample < 2) Fail(kExitUsage, "--sample must be at least 2");
  // With an error code as argument the filesystem calls do not throw, so a missing path ends in
  // the message below.
  std::error_code error;
  if (!fs::is_regular_file(o.input, error)) {
    Fail(kExitInputUnreadable, "the input file " + o.input + " is missing or not a regular file");
  }
  CodeList list;
  if (!ReadInputList(o.input, list)) Fail(kExitInputUnreadable, "cannot read " + o.input);
  if (!list.problems.empty()) {
    Fail(kExitBadInput, Place(list, list.problems[0].file, list.problems[0].line) + ": " +
                            list.problems[0].text);
  }
  // Has to precede the next lines, which take dimension and length from the first record.
  if (list.records.empty()) Fail(kExitBadInput, "the input file " + o.input + " holds no record");
  const int k = list.records[0].k;
  const int n = list.records[0].n;
  // The first record is compared with itself too, so that n != 2 * k is tested even for a list of
  // one code. After a [36,18] code, a [38,19] code is refused although it passes that test.
  for (const CodeRecord& c : list.records) {
    if (c.k != k || c.n != n || n != 2 * k) {
      Fail(kExitBadInput, Place(list, c.file, c.line) +
                              ": the list must hold self-dual codes of one length (here [" +
                              std::to_string(c.n) + "," + std::to_string(c.k) + "] after [" +
                              std::to_string(n) + "," + std::to_string(k) + "])");
    }
  }
  SurveyOptions s;
  // Exactly one of the two options is set by now and the distance can only be 4 or 6, so the last
  // branch is distance 6.
  s.route = o.census ? Route::kCensus : o.distance == 4 ? Route::kDistance4 : Route::kDistance6;
  if (s.route == Route::kDistance6) {
    s.target = o.target > 0 ? o.target : 21;
    // With a list of dimension 18 the targets 19, 20 and 21 pass; a list of dimension 21 has no
    // valid target left.
    if (s.target <= k || s.target > 21) {
      Fail(kExitUsage, "--target must be between " + std::to_string(k + 1) + " and 21");
    }
  } else {
    // Both remaining routes go up by exactly two dimensions: a list of length 36 (k = 18) gives
    // target 20, length 40. A --target is accepted here only if it names that same value.
    s.target = k + 2;
    if (o.target > 0 && o.target != s.target) {
      Fail(kExitUsage, std::string(o.census ? "the census" : "distance 4") +
                           " extends to the list's dimension + 2 = " + std::to_string(s.target));
    }
    // 19 + 2 = 21, the same highest target as on the distance-6 route.
    if (k > 19) Fail(kExitUsage, "the distance-4 program extends codes of dimension 19 at most");
  }
  // Only -1 means absent, so an explicit 0 is refused here like 5 is, while 4 and 6 pass.
  if (o.min_distance != -1 && (o.min_distance % 2 != 0 || o.min_distance < 2)) {
    Fail(kExitUsage, "--min-distance must be an even number of at least 2");
  }
  // With 0 the filter is off, and the test further down for a program that knows --min-distance is
  // skipped.
  s.min_distance = o.min_distance > 2 ? o.min_distance : 0;  // 2: every code
  s.sample = o.sample;
  s.sample_d4 = o.sample_d4;
  s.children = o.children;
  s.pilot = o.pilot;
  s.blocks = o.blocks;
  s.seed = o.seed;

  PoolSettings pool;
  pool.jobs = o.jobs > 0 ? o.jobs : UsableCpus();
  pool.launcher = SplitWords(o.launcher);
  pool.progress = !o.no_progress;
  // Each route looks only for the programs it runs; the census meets both this condition and the
  // next and needs both.
  if (s.route != Route::kDistance6) {
    pool.program_d4 = FindProgram("sdcodes-interactive-d4");
    if (pool.program_d4.empty()) Fail(kExitUsage, "cannot find the program sdcodes-interactive-d4");
  }
  if (s.route != Route::kDistance4) {
    pool.program_d6 = FindProgram("sdcodes-interactive-d6");
    if (pool.program_d6.empty()) Fail(kExitUsage, "cannot find the program sdcodes-interactive-d6");
    if (s.min_distance > 0 && !ProgramTakes(pool.program_d6, "--min-distance")) {
      Fail(kExitUsage, pool.program_d6 + " has no option --min-distance");
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in place, so the string must be
  // writable and holds the folder's real name only after the call.
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                        "/sdcodes-estimate-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    Fail(kExitOutputCreate, "cannot create a temporary folder " + pattern);
  }
  pool.work = pattern;

  const bool list_complete = ListIsComplete(list.records);
  // The exact totals describe the full classification, so they are looked up only for a complete
  // list; otherwise no total is taken from them. The length passed is twice the dimension: target
  // 20 means length 40.
  ExactValues exact{};
  if (list_complete) exact = KnownValues(s, 2 * s.target);
  // The ratio estimates lean on the exact totals the formulas give.
  if (exact[kMassD4Plus].known && s.route != Route::kDistance4) {
    // Left out for distance 4, whose program yields the codes with d = 4 alone, while this mass
    // covers d >= 6 as well.
    s.known_mass_d4plus = exact[kMassD4Plus].value;
    if (exact[kCodesD2].known) s.known_codes_d2 = exact[kCodesD2].value;
  }
  if (exact[kWeight4SumD4].known) s.known_weight4_sum = exact[kWeight4SumD4].value;
  if (s.route == Route::kDistance4 && s.known_weight4_sum > 0) {
    // Here the ratio estimate is the one that matters, so the second round is allocated by the
    // residuals of the code count against the weight-4 sum. The other routes keep -1.
    s.ratio_of = kCodesD4;
    s.ratio_to = kWeight4SumD4;
  }
  // Must come before the first child process, so that a stop during the runs is seen through
  // StopSignal() and the folder can still be removed.
  CatchStopSignals();
  // Needed before the survey and the header, which both use this pool; the header copies its
  // start-up figures.
  if (!MeasureStartUp(pool)) {
    fs::remove_all(pool.work, error);
    // Asked first, so that a run cut off by a signal is not reported as a broken program.
    if (StopSignal() != 0) return kExitSignalBase + StopSignal();
    Fail(kExitIntervalFailed, "the programs fail on the [4,2] code");
  }
  const SurveyResult result = s.route == Route::kCensus ? RunCensus(list.records, s, pool)
                                                        : RunSurvey(list.records, s, pool);
  // Done before the outcome is looked at, so that every exit below finds the folder dealt with. A
  // failed removal is ignored and does not cost the user the result.
  fs::remove_all(pool.work, error);
  // Comes before the failure test: a survey that was both stopped and failed ends with the
  // signal's status.
  if (result.interrupted) {
    std::fprintf(stderr, "sdcodes estimate: stopped by signal %d\n", StopSignal());
    return kExitSignalBase + StopSignal();
  }
  if (!result.failure.empty()) Fail(kExitIntervalFailed, result.failure);
  ReportHeader header;
  header.input = o.input;
  header.list_codes = static_cast<int>(list.records.size());
  header.list_length = n;
  header.list_complete = list_complete;
  header.cores = o.cores > 0 ? o.cores : UsableCpus();
  // -1 marks a program this route does not run; the census fills in both figures.
  header.startup_d4 = s.route == Route::kDistance6 ? -1 : pool.startup_d4;
  header.startup_d6 = s.route == Route::kDistance4 ? -1 : pool.startup_d6;

  PrintReport(stdout, header, s, result, exact);
  std::fflush(stdout);
  return kExitSuccess;
}

}  // namespace

void AddEstimateCommand(CLI::App& app) {
  // Parsing fills the options and runs the callback after this function has returned. The
  // callback's copy of the shared pointer keeps them alive until then.
  auto o = std::make_shared<EstimateOptions>();
  CLI::App* cmd = app.add_subcommand(
      "estimate",
      "estimate from a stratified sample what a classification step will find (codes by "
      "minimum distance and type, mass) and cost (CPU time, bytes), with 95 % intervals");
  // Not marked as required, since --census can stand in its place; RunEstimate checks that exactly
  // one is given.
  cmd->add_option("--distance", o->distance, "4 or 6: which program extends the sampled codes")
      ->check(CLI::IsMember({4, 6}));
  cmd->add_flag("--census", o->census,
                "every code of length n+4 from a list of length n: d = 2 from the codes of "
                "length n+2, d = 4 from the distance-4 program, d >= 6 from the distance-6 "
                "program in two stages");
  cmd->add_option("--input", o->input, "the list (an M file)")->required()->type_name("LIST");
  cmd->add_option("--target", o->target,
                  "dimension of the codes estimated (distance 6; default 21; more than one "
                  "above the list's: a sample of children at every intermediate length)")
      ->type_name("K");
  cmd->add_option("--min-distance", o->min_distance,
                  "count only the codes of minimum distance at least D (distance 6; passed to "
                  "the program)")
      ->type_name("D");
  cmd->add_option("--sample", o->sample, "input codes drawn (default 1000)")->type_name("N");
  // 0 is allowed and means the same number as --sample.
  cmd->add_option("--sample-d4", o->sample_d4,
                  "census: input codes drawn for the distance-4 program (default: --sample)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--children", o->children,
                  "codes drawn at every later stage (default 4 per input code drawn)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--pilot", o->pilot,
                  "input codes of the first round, which sets the allocation of the rest "
                  "(default a quarter of the sample, at least 2 per stratum)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--blocks", o->blocks, "blocks along the list per large stratum (default 4)")
      ->type_name("B")
      ->check(CLI::Range(1, 1000));
  cmd->add_option("--seed", o->seed, "seed of the sample (default 1): the same seed, the same "
                                     "sample")
      ->type_name("S");
  // An explicit 0 is refused, so a 0 in the field can only mean that the option was not given.
  cmd->add_option("--jobs", o->jobs,
                                      "runs side by side (default: the usable CPUs)")
                          ->type_name("J")
                          ->check(CLI::PositiveNumber);
  cmd->add_option("--launcher", o->launcher,
                  "start every run behind these words, split at blanks (no shell), e.g. "
                  "'srun -n1 -c1 --exclusive' inside an allocation")
      ->type_name("CMD");
  cmd->add_option("--cores", o->cores,
                  "P of the wall time on P cores (default: the usable CPUs)")
      ->type_name("P")
      ->check(CLI::PositiveNumber);
  cmd->add_flag("--no-progress", o->no_progress, "no progress line on standard error");
  // A callback has no return value, so any status but success has to travel as an exception.
  cmd->callback([o] {
    const int status = RunEstimate(*o);
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
  });
}

}  // namespace sdcodes
