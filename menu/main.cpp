// Entry point of sdcodes-interactive-d4 / sdcodes-interactive-d6: the menu,
// or one interval as the command-line flags say.
#include "app/startup.h"
#include "menu/flags.h"
#include "menu/menu.h"

using namespace sdcodes;

int main(int argc, char** argv) {
  InitSettings(GlobalState());
  if (argc > 1) return RunFromFlags(argc, argv);
  RunMenu();
}
