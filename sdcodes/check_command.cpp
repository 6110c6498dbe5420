// sdcodes check.
#include "sdcodes/commands.h"

void AddCheckCommand(CLI::App& app) {
  app.add_subcommand("check", "check a list of codes (being built)");
}
