// The progress of a running interval, as its program reports it: the
// programs write a line "progress: ..." (input codes done, an estimate of
// the time left) to standard error now and then, which sdcodes run sends
// into the attempt's console.txt.  The watcher reads what was added since
// its last look and hands back the newest such line, so sdcodes run can
// show it while the interval runs instead of only when it ends.
#pragma once

#include <cstdint>
#include <string>

namespace sdcodes {

struct ChildProgress {
  std::string log;          // the console.txt being written
  std::uint64_t offset = 0; // read up to here
  std::string partial;      // a line not ended yet
};

// The newest progress line (without "progress: ") added to the log since
// the last call; false when there is none.
bool NewProgressLine(ChildProgress& watch, std::string& line);

}  // namespace sdcodes
