// The MPI programs without a configuration file:
//
//   mpirun -np P sdcodes-mpi-d6 --input FILE --target K --interval-size S
//                               --interval I --print yes|no --dir DIR
//                               [--min-distance D]
//
// The flags are the console programs' and stand for the items of the
// configuration file: DIR (a '/' is added when missing) is the directory
// text, put in front of the logs and the output files; FILE is the input
// path, named from the working directory.  The integer items are handed to
// the master's start-up as configuration text, so every range check, echo
// line and message is the configuration file's.  Every rank parses the same
// arguments and so reaches the same decision; only rank 0 prints.
// --min-distance has no configuration item: every rank takes it from its
// own arguments (search/search.h).
#include "mpi/flags.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mpi/mpi_process.h"
#include "run/exit_status.h"
#include "run/numbers.h"
#include "search/search.h"
#include "state/config.h"

namespace sdcodes {

#ifndef SDCODES_VERSION
#define SDCODES_VERSION "unknown"
#endif

namespace {

constexpr const char* kProgram = kDistance4 ? "sdcodes-mpi-d4" : "sdcodes-mpi-d6";

}  // namespace

int ParseMpiFlags(int argc, char** argv, int rank, MpiFlags& flags) {
  // --compress alone keeps the configuration file: it chooses how the files
  // are written, not what the run is.
  for (int i = 1; i < argc; ++i) flags.compress = flags.compress || std::strcmp(argv[i], "--compress") == 0;
  flags.given = argc > (flags.compress ? 2 : 1);
  if (!flags.given && !flags.compress) return -1;
  CLI::App app{std::string(kProgram) +
                   ": classification of binary self-dual codes over MPI ranks; the flags "
                   "replace the configuration file (no arguments: the file is read)",
               kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " SDCODES_VERSION);
  std::string input = kDistance4 ? "36" : "4_2";
  std::string target = "21";
  std::string size = "1000";
  std::string interval = "1";
  std::string print = "yes";
  std::string dir;
  app.add_option("--input", input, "input matrix file, named from the working directory")
      ->type_name("FILE")
      ->capture_default_str();
  std::vector<CLI::Option*> item_options;  // in the order of the items
  if constexpr (kDistance6) {
    item_options.push_back(
        app.add_option("--target", target, "dimension k of the constructed codes, 4 .. 21")
            ->type_name("K")
            ->capture_default_str());
  }
  item_options.push_back(app.add_option("--interval-size", size, "matrices per interval, >= 1")
                             ->type_name("S")
                             ->capture_default_str());
  item_options.push_back(app.add_option("--interval", interval, "the interval to run, >= 1")
                             ->type_name("I")
                             ->capture_default_str());
  item_options.push_back(
      app.add_option("--print", print, "write the generator matrices to the M files")
          ->type_name("yes|no")
          ->check(CLI::IsMember({"yes", "no"}))
          ->capture_default_str());
  std::string min_distance;
  CLI::Option* min_distance_option = nullptr;
  if constexpr (kDistance6) {
    min_distance_option =
        app.add_option("--min-distance", min_distance,
                       "only the codes of minimum distance >= D: even, from 2 (6 for K = 20) "
                       "to the larger of 8 and 2 floor(K/4) + 2; every step drops the "
                       "extensions that cannot lead to one")
            ->type_name("D");
  }
  app.add_option("--dir", dir,
                 "folder of the logs and output files, valid on every node (default: the "
                 "working directory)")
      ->type_name("DIR");
  app.add_flag("--compress", flags.compress,
               "write the M and S files zstd-compressed (cpu<r>_i<I>M.txt.zst, ...S.txt.zst; "
               "the text inside is unchanged); with the configuration file too");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (rank == 0) {
      const int code = app.exit(e);
      return code == 0 ? kExitSuccess : kExitUsage;
    }
    return e.get_exit_code() == 0 ? kExitSuccess : kExitUsage;
  }
  if (!flags.given) return -1;  // --compress only

  // A value that is no number would end the reading of the items and leave
  // the later ones at their defaults: refused here with the item's message.
  struct Item {
    const std::string* text;
    const char* message;
  };
  std::vector<Item> items;
  if constexpr (kDistance6) items.push_back({&target, "Proces%d: DIMENSION is not valid! \n"});
  items.push_back({&size, "Proces%d: SIZE OF INTERVAL is not valid! \n"});
  items.push_back({&interval, "Proces%d: INTERVAL is not valid! \n"});
  for (const Item& item : items) {
    int value = 0;
    if (!ParseWholeNumber(*item.text, value)) {
      if (rank == 0) Say(item.message, rank);
      return kExitUsage;
    }
  }
  flags.min_distance = 0;
  if (min_distance_option != nullptr && min_distance_option->count() > 0) {
    int t = 0, d = 0;
    ParseWholeNumber(target, t);
    if (!ParseWholeNumber(min_distance, d) || !MinimumDistanceAllowed(d, t)) {
      if (rank == 0) {
        Say("Proces%d: --min-distance must be an even number from %d to %d for target "
            "dimension %d%s\n",
            rank, SmallestMinimumDistance(t), LargestMinimumDistance(t), t,
            t == 20 ? " (a target of dimension 20 keeps only codes of minimum distance 6 or more)"
                    : "");
      }
      return kExitUsage;
    }
    flags.min_distance = d;
  }
  // The items up to the last one given, as a configuration file that ends
  // there would hold them: the items after it keep their defaults without
  // an echo line in the log, as they do when the file ends.
  std::size_t used = 0;
  for (std::size_t i = 0; i < item_options.size(); ++i) {
    if (item_options[i]->count() > 0) used = i + 1;
  }
  for (std::size_t i = 0; i < used; ++i) {
    flags.items += i < items.size() ? *items[i].text : (print == "yes" ? "1" : "0");
    flags.items += "\n";
  }

  flags.directory = dir;
  if (!dir.empty() && dir.back() != '/') flags.directory += '/';
  flags.input = input;
  if (static_cast<int>(flags.directory.size()) > kMaxDirectoryText) {
    if (rank == 0) {
      Say("Proces%d: THE DIRECTORY TEXT (--dir) IS LONGER THAN %d CHARACTERS!\n", rank,
          kMaxDirectoryText);
    }
    return kExitUsage;
  }
  if (input.empty() || static_cast<int>(input.size()) > kMaxPath) {
    if (rank == 0) {
      Say("Proces%d: THE PATH OF THE INPUT FILE (--input) IS EMPTY OR LONGER THAN %d "
          "CHARACTERS!\n",
          rank, kMaxPath);
    }
    return kExitUsage;
  }
  return -1;
}

std::FILE* OpenFlagItems(const MpiFlags& flags, MpiProcess& p) {
  std::snprintf(p.directory, sizeof p.directory, "%s", flags.directory.c_str());
  std::snprintf(p.input_path, sizeof p.input_path, "%s", flags.input.c_str());
  p.file_name[0] = '\0';
  // The stream owns a copy: fmemopen reads from the buffer it is given.
  static std::string text;
  text = flags.items;
  // fmemopen refuses an empty buffer: no item given reads as an empty file.
  if (text.empty()) text = "\n";
  std::FILE* items = fmemopen(text.data(), text.size(), "r");
  if (items == nullptr) Say("Proces%d: the settings cannot be read.\n", p.rank);
  return items;
}

}  // namespace sdcodes
