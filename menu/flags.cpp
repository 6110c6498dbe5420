// The console programs without the menu:
//
//   sdcodes-interactive-d6 --input FILE --target K --interval-size S
//                          --interval I --print yes|no --dir DIR
//                          [--min-distance D]
//
// Each flag stands for one menu item and is checked as the item checks a
// typed value (the same bounds, the same message on standard output), in
// the order a user would go through the menu: the file (which fixes the
// count and the dimension), the target dimension, the size (which resets
// the interval), the interval.  A flag that is not given keeps the menu's
// initial value, which the menu never checks either.  The run is then the
// one Start makes: the same files with the same bytes, in DIR instead of
// the working directory.  Standard input is detached first, so no pause or
// diagnostic of the run can wait for a key.  --min-distance (distance 6
// only, no menu item) keeps only the codes of minimum distance >= D
// (search/search.h); it is checked against the target once that is known.
#include "menu/flags.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "menu/menu.h"
#include "run/exit_status.h"
#include "run/generator_state.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/numbers.h"
#include "search/search.h"
#include "state/config.h"

namespace sdcodes {

#ifndef SDCODES_VERSION
#define SDCODES_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram =
    kDistance4 ? "sdcodes-interactive-d4" : "sdcodes-interactive-d6";

// A target of dimension 20 tries only the class-6 candidates of its last
// step (search/search.h).
constexpr const char* kTarget20Note =
    " (a target of dimension 20 keeps only codes of minimum distance 6 or more)";

int Refuse(int status, const char* menu_text, const std::string& detail) {
  std::fputs(menu_text, stdout);
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", kProgram, detail.c_str());
  return status;
}

}  // namespace

int RunFromFlags(int argc, char** argv) {
  GeneratorState& s = GlobalState();
  CLI::App app{std::string(kProgram) +
                   ": classification of binary self-dual codes, one interval "
                   "without the menu (no arguments: the menu)",
               kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " SDCODES_VERSION);
  std::string input = kDistance4 ? "36" : "4_2";
  std::string target_text;
  std::string size_text;
  std::string interval_text;
  std::string print = "yes";
  std::string dir;
  app.add_option("--input", input, "input matrix file (menu item 2)")
      ->type_name("FILE")
      ->capture_default_str();
  CLI::Option* target = nullptr;
  if constexpr (kDistance6) {
    target = app.add_option("--target", target_text,
                            "dimension k of the constructed codes, file dimension + 1 .. 21 "
                            "(menu item 3; default 21)")
                 ->type_name("K");
  }
  std::string min_distance_text;
  CLI::Option* min_distance = nullptr;
  if constexpr (kDistance6) {
    min_distance = app.add_option("--min-distance", min_distance_text,
                                  "only the codes of minimum distance >= D: even, from 2 (6 for "
                                  "K = 20) to the larger of 8 and 2 floor(K/4) + 2; every step "
                                  "drops the extensions that cannot lead to one")
                       ->type_name("D");
  }
  CLI::Option* size = app.add_option(
      "--interval-size", size_text, "matrices per interval, 1 .. number of matrices (default 1000)")
                               ->type_name("S");
  CLI::Option* interval = app.add_option(
      "--interval", interval_text, "the interval to run, 1 .. number of intervals (default 1)")
                                   ->type_name("I");
  app.add_option("--print", print, "write the generator matrices to the M file")
      ->type_name("yes|no")
      ->check(CLI::IsMember({"yes", "no"}))
      ->capture_default_str();
  app.add_option("--dir", dir, "folder for the output files (default: the working directory)")
      ->type_name("DIR");
  bool compress = false;
  app.add_flag("--compress", compress,
               "write the M and S files zstd-compressed (1M.txt.zst, 1S.txt.zst; the text "
               "inside is unchanged)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitSuccess : kExitUsage;
  }

  // No pause may wait for a person.
  if (std::freopen("/dev/null", "r", stdin) == nullptr) std::fclose(stdin);

  // The file: opened and counted as the menu does before it shows a file.
  if (input.empty()) return Refuse(kExitUsage, "\nERROR: Empty string!!\n", "--input is empty");
  std::FILE* in = nullptr;
  int error = 0;
  const InputOpen opened = OpenInputFile(input.c_str(), in, error);
  if (opened != InputOpen::kOpened) {
    char why[400];
    DescribeInputOpen(opened, error, input.c_str(), why, sizeof why);
    if (opened == InputOpen::kNotFound) {
      return Refuse(kExitInputUnreadable, "\nERROR: FILE NOT FOUND\n", why);
    }
    std::printf("\nERROR: %s\n", why);
    return Refuse(kExitInputUnreadable, "", why);
  }
  const InputSurvey survey = CountMatrices(in, kProgramRecordRules);
  if (!survey.accepted) {
    // Why: every record that the run would refuse, on standard error.
    std::fflush(stdout);
    std::rewind(in);
    ReportRecordsOf(s, in, kProgramRecordRules);
    std::fclose(in);
    return Refuse(kExitBadInput, "", "the input file " + input + " has no usable first record");
  }
  std::fclose(in);
  if (survey.first_dimension == 0) {
    return Refuse(kExitBadInput, "",
                  "the input file " + input + " holds no usable record (no '?' begins one)");
  }
  const int count = survey.records;
  const int file_dimension = survey.first_dimension;
  if constexpr (kDistance4) {
    SetTargetDimension(s, file_dimension + kStepDimension);
  }

  int value = 0;
  if (target != nullptr && target->count() > 0) {
    const int lowest = file_dimension + 1;
    const NumberStatus got = ParseWholeNumber(target_text, lowest, 21, value);
    if (got == NumberStatus::kNotANumber) {
      return Refuse(kExitUsage, "\nERROR: ENTER CORRECT VALUE!\n",
                    "--target " + target_text + " is not a number");
    }
    if (got != NumberStatus::kRead) {
      return Refuse(kExitUsage, "\nERROR: ENTER CORRECT VALUE!\n",
                    "--target must be between " + std::to_string(lowest) + " and 21");
    }
    SetTargetDimension(s, value);
  }
  if (size->count() > 0) {
    const NumberStatus got = ParseWholeNumber(size_text, 1, count, value);
    if (got == NumberStatus::kNotANumber) {
      return Refuse(kExitUsage, "\nERROR: ENTER CORRECT VALUE!\n",
                    "--interval-size " + size_text + " is not a number");
    }
    if (got != NumberStatus::kRead) {
      std::fputs("\nERROR: ENTER CORRECT VALUE!", stdout);
      std::printf("\nThe size must be between 1 and %d\n", count);
      return Refuse(kExitUsage, "",
                    "--interval-size must be between 1 and " + std::to_string(count));
    }
    s.run.interval_size = value;
    s.run.interval_number = 1;
  }
  if (interval->count() > 0) {
    const int intervals = IntervalCount(count, s.run.interval_size);
    if (!ParseWholeNumber(interval_text, value) || value < 1 || value > intervals) {
      return Refuse(kExitUsage, "\nERROR: ENTER CORRECT VALUE!\n",
                    "--interval must be a number between 1 and " + std::to_string(intervals));
    }
    s.run.interval_number = value;
  }
  s.run.print_matrices = print == "yes";
  s.run.run_files.compress = compress;
  if (kDistance6 && s.run.target_dimension <= file_dimension) {
    // Only reachable through a file of dimension 21 or more, which the
    // count refuses; kept for the recursion's sake, as at Start.
    return Refuse(kExitUsage, "\nERROR: ENTER CORRECT VALUE!\n",
                  "the target dimension must exceed the dimension of the input codes");
  }

  s.search.min_distance = 0;
  if (min_distance != nullptr && min_distance->count() > 0) {
    const int t = s.run.target_dimension;
    if (!ParseWholeNumber(min_distance_text, value) || !MinimumDistanceAllowed(value, t)) {
      return Refuse(kExitUsage, "",
                    "--min-distance must be an even number from " +
                        std::to_string(SmallestMinimumDistance(t)) + " to " +
                        std::to_string(LargestMinimumDistance(t)) + " for target dimension " +
                        std::to_string(t) + (t == 20 ? kTarget20Note : ""));
    }
    s.search.min_distance = value;
  }

  // The input is named from the working directory the user gave it in; the
  // run's files go to DIR.
  char* resolved = realpath(input.c_str(), nullptr);
  const std::string input_path = resolved != nullptr ? resolved : input;
  std::free(resolved);
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    return Refuse(kExitOutputCreate, "",
                  "cannot enter the output folder " + dir + ": " + std::strerror(errno));
  }
  // An input that is one of the run's own files is refused when they are
  // opened, before any is truncated.
  RunGeneration(input_path.c_str(), file_dimension);
}

}  // namespace sdcodes
