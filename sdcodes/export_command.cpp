// sdcodes export.
#include "sdcodes/commands.h"

void AddExportCommand(CLI::App& app) {
  app.add_subcommand("export", "export a list of codes (being built)");
}
