/*
 * Ends the process on a broken invariant, flushing standard output first because abort need not.
 */
#include "state/checks.h"

#include <cstdio>
#include <cstdlib>

namespace sdcodes {

void CheckFailed(const char* what, const char* file, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "sdcodes: internal check failed: %s (%s:%d)\n", what, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace sdcodes
