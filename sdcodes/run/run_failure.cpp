/*
 * Prints prefixed messages and ends a call by exception, so locks held by callers are released.
 */
#include "sdcodes/run/run_failure.h"

#include <cstdio>

namespace sdcodes {

void SayRun(const std::string& message) {
  std::fprintf(stderr, "sdcodes run: %s\n", message.c_str());
}

void FailRun(int status, const std::string& message) {
  SayRun(message);
  throw RunStopped{status};
}

}  // namespace sdcodes
