// The input list of an estimate, read with the lists library's strict
// reader.  The programs take any file in which every "?" starts a record,
// so a list is often several M files put one after the other (the files of
// the ranks of an MPI run, or of the intervals of a run); the "END" lines
// between their records are passed over here, the last one kept.
#pragma once

#include <string>

#include "sdcodes/lists/code_list.h"

namespace sdcodes::estimate {

// False when the file cannot be opened or read.
bool ReadInputList(const std::string& path, CodeList& list);

}  // namespace sdcodes::estimate
