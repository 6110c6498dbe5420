// sdcodes merge.
#include "sdcodes/commands.h"

void AddMergeCommand(CLI::App& app) {
  app.add_subcommand("merge", "merge a list of codes (being built)");
}
