// The subcommands of sdcodes.  Each one lives in its own <name>_command.cpp
// and registers itself, its options and its work on the application; main
// calls one Add...Command per subcommand.  A subcommand whose work ends with
// a status other than kExitSuccess throws CLI::RuntimeError(status), which
// main turns into the exit status of the program.
#pragma once

#include <CLI/CLI.hpp>

namespace sdcodes {

void AddCheckCommand(CLI::App& app);
void AddMergeCommand(CLI::App& app);
void AddExportCommand(CLI::App& app);
void AddRunCommand(CLI::App& app);
void AddEstimateCommand(CLI::App& app);

}  // namespace sdcodes
