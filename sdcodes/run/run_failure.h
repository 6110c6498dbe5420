// How a module of `sdcodes run` ends the call: a message on standard error
// ("sdcodes run: ...") and the exit status, carried to the command line.
#pragma once

#include <string>

namespace sdcodes {

struct RunStopped {
  int status;
};

[[noreturn]] void FailRun(int status, const std::string& message);

// The message alone, for failures the call goes on after.
void SayRun(const std::string& message);

}  // namespace sdcodes
