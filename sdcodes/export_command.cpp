// sdcodes export --format gap|magma|sage|json FILE... [-o OUT]
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"
#include "sdcodes/lists/durable_file.h"
#include "sdcodes/lists/list_writers.h"

namespace sdcodes {

// Registers the export subcommand, whose callback writes the merged list in one of four formats.
// StreamSortedList passes the codes one by one to an emitter, which formats each into a temporary
// file; afterwards the header and a copy of that file go to the output. The options sit behind a
// shared pointer held by the callback, because they are filled and used after this function has
// returned. The output file is opened only once all codes have been formatted, so a list that
// fails leaves it untouched.
void AddExportCommand(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    std::string out;
    // --format is required, so this starting value is replaced before the callback runs.
    ExportFormat format = ExportFormat::kJson;
    ScanOptions scan;
    bool quiet = false;
    ListFilter filter;
  };
  auto options = std::make_shared<Options>();
  CLI::App* sub = app.add_subcommand(
      "export",
      "Write a list for GAP (with GUAVA), Magma, SageMath or as JSON lines.  The codes are "
      "checked, de-duplicated and ordered as by 'merge' (serial numbers 1..N, canonical "
      "standard form); each comes with its serial, |Aut C|, weight counts A2..A8, minimum "
      "distance and type.  GAP: the list SdcodesList of records (LoadPackage(\"guava\") first); "
      "Magma: SdcodesList; Sage: sdcodes_list of dicts; JSON: one object per line.");
  const std::map<std::string, ExportFormat> formats{{"gap", ExportFormat::kGap},
                                                    {"magma", ExportFormat::kMagma},
                                                    {"sage", ExportFormat::kSage},
                                                    {"json", ExportFormat::kJson}};
  sub->add_option("--format", options->format, "gap, magma, sage or json")
      ->required()
      ->type_name("gap|magma|sage|json")
      ->transform(CLI::Validator(
          [formats](std::string& value) -> std::string {
            // This validator rewrites the argument as well as checking it: "GAP" is lowered to
            // "gap", found in the map and replaced by the enumerator's number as text, which CLI11
            // then converts to ExportFormat. An empty return accepts the value, other text is the
            // error message, which quotes the word as typed.
            std::string lower = value;
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto found = formats.find(lower);
            if (found == formats.end()) return value + " is not gap, magma, sage or json";
            value = std::to_string(static_cast<int>(found->second));
            return "";
          },
          ""));
  sub->add_option("FILE", options->files, "M files of one length")->required();
  sub->add_option("-o,--output", options->out, "output file (default: standard output)")
      ->option_text("OUT");
  sub->add_option("-j,--jobs", options->scan.jobs, "threads (default: the usable CPUs)")
      ->check(CLI::NonNegativeNumber);
  AddMemoryOptions(sub, options->scan);
  sub->add_flag("-q,--quiet", options->quiet, "no progress line on standard error");
  AddFilterOptions(sub, options->filter);
  sub->callback([options]() {
    options->scan.progress = !options->quiet;
    // The header names the count, known once the list is sorted: the codes
    // go to an unnamed temporary file first, then header and codes to the
    // output.
    const std::string tmpdir =
        options->scan.tmpdir.empty() ? DefaultTmpdir() : options->scan.tmpdir;
    std::string name = tmpdir + "/sdcodes-export-XXXXXX";
    const int fd = mkstemp(name.data());
    // Opened for writing and reading, since the same stream is read back for the copy.
    std::FILE* body = fd >= 0 ? fdopen(fd, "w+") : nullptr;
    // The open descriptor keeps the data reachable after the name is gone, so the space is freed
    // when the stream is closed, on whichever path the callback ends.
    if (fd >= 0) unlink(name.c_str());
    if (body == nullptr) {
      std::fprintf(stderr, "sdcodes export: cannot create a temporary file in \"%s\"\n",
                   tmpdir.c_str());
      throw CLI::RuntimeError(kExitOutputCreate);
    }
    // Closes the stream on the normal return and on each throw below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> body_owner(body, std::fclose);
    SortedListResult result;
    std::size_t serial = 0;
    // Runs while StreamSortedList is still at work and reads result through a reference, so
    // result.length must be set before the first code is emitted. The increment comes first, which
    // makes the serials start at 1.
    const CodeEmitter emit = [&](const CodeFacts& facts) {
      WriteExportCode(++serial, facts, result.length, options->format, body);
    };
    const int status =
        StreamSortedList(options->files, options->scan, options->filter, "export", emit, result);
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    // The flush pushes out what is still buffered, and ferror remembers a write that failed
    // earlier, so a full disk is noticed before the output is opened.
    if (std::fflush(body) != 0 || std::ferror(body) != 0) {
      std::fprintf(stderr, "sdcodes export: cannot write a temporary file in \"%s\"\n",
                   tmpdir.c_str());
      throw CLI::RuntimeError(kExitOutputWrite);
    }
    DurableFile file;
    std::string error;
    std::FILE* out = stdout;
    if (!options->out.empty()) {
      if (!OpenDurable(file, options->out, error)) {
        std::fprintf(stderr, "sdcodes export: %s\n", error.c_str());
        throw CLI::RuntimeError(kExitOutputCreate);
      }
      out = file.stream;
    }
    // Possible only now, because the number of codes kept is final once the stream has ended.
    WriteExportHeader(result.kept, result.length, options->format, out);
    // Switches the stream from writing to reading. It also clears the error flag, so the check for
    // failed writes has to stay above it.
    std::rewind(body);
    char block[1 << 16];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, body)) > 0) std::fwrite(block, 1, got, out);
    // fread returns 0 at the end of the file and on an error alike; this tells the two apart, so a
    // body cut short is not taken for a complete one.
    if (std::ferror(body) != 0) {
      std::fprintf(stderr, "sdcodes export: cannot read a temporary file in \"%s\"\n",
                   tmpdir.c_str());
      throw CLI::RuntimeError(kExitOutputWrite);
    }
    if (out == stdout) {
      if (std::fflush(stdout) != 0) throw CLI::RuntimeError(kExitOutputWrite);
      return;
    }
    // The closing message with the count is printed only after the commit has succeeded.
    if (!CommitDurable(file, error)) {
      std::fprintf(stderr, "sdcodes export: %s\n", error.c_str());
      throw CLI::RuntimeError(kExitOutputWrite);
    }
    std::fprintf(stderr, "sdcodes export: %zu codes written to %s\n", result.kept,
                 options->out.c_str());
  });
}

}  // namespace sdcodes
