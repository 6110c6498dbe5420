// sdcodes export --format gap|magma|sage|json FILE... [-o OUT]
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run/exit_status.h"
#include "sdcodes/commands.h"
#include "sdcodes/list_files.h"

namespace sdcodes {

void AddExportCommand(CLI::App& app) {
  struct Options {
    std::vector<std::string> files;
    std::string out;
    ExportFormat format = ExportFormat::kJson;
    int jobs = 0;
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
  sub->add_option("-j,--jobs", options->jobs, "threads (default: all cores)")
      ->check(CLI::NonNegativeNumber);
  AddFilterOptions(sub, options->filter);
  sub->callback([options]() {
    PreparedList prepared;
    const int status =
        PrepareList(options->files, options->jobs, options->filter, "export", prepared);
    if (status != kExitSuccess) throw CLI::RuntimeError(status);
    std::FILE* out = stdout;
    const std::string temporary = options->out + ".part";
    if (!options->out.empty()) {
      out = std::fopen(temporary.c_str(), "w");
      if (out == nullptr) {
        std::fprintf(stderr, "sdcodes export: cannot create \"%s\"\n", temporary.c_str());
        throw CLI::RuntimeError(kExitOutputCreate);
      }
    }
    WriteExport(prepared.codes, prepared.length, options->format, out);
    if (out == stdout) {
      if (std::fflush(stdout) != 0) throw CLI::RuntimeError(kExitOutputWrite);
      return;
    }
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed ||
        std::rename(temporary.c_str(), options->out.c_str()) != 0) {
      std::remove(temporary.c_str());
      std::fprintf(stderr, "sdcodes export: cannot write \"%s\"\n", options->out.c_str());
      throw CLI::RuntimeError(kExitOutputWrite);
    }
    std::fprintf(stderr, "sdcodes export: %zu codes written to %s\n", prepared.codes.size(),
                 options->out.c_str());
  });
}

}  // namespace sdcodes
