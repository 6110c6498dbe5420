// Entry point of sdcodes-interactive-d4 / sdcodes-interactive-d6.
#include "menu/menu.h"
#include "run/startup.h"

int main() {
  InitSettings(GlobalState());
  RunMenu();
}
