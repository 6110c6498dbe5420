// sdcodes: check, merge and export the code lists of the classification
// programs.  See commands.h for how a subcommand is added.
#include <cstdio>

#include "run/exit_status.h"
#include "sdcodes/commands.h"

using namespace sdcodes;

int main(int argc, char** argv) {
  CLI::App app{
      "sdcodes: check, merge and export lists of binary self-dual codes (the M "
      "files of sdcodes-interactive-d4/-d6 and sdcodes-mpi-d4/-d6)"};
  app.set_version_flag("--version", "sdcodes " SDCODES_VERSION);
  app.require_subcommand(1);
  AddCheckCommand(app);
  AddMergeCommand(app);
  AddExportCommand(app);
  AddRunCommand(app);
  AddEstimateCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    return e.get_exit_code();
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }
  return kExitSuccess;
}
