// Reading the FILE... arguments of a subcommand into one list.
#pragma once

#include <string>
#include <vector>

#include "sdcodes/lists/code_list.h"

// Reads every file into list; a file that is missing, not a regular file or
// unreadable is reported on standard error ("sdcodes <command>: ...") and
// gives kExitInputUnreadable, otherwise kExitSuccess.
int ReadListFiles(const std::vector<std::string>& files, const char* command, CodeList& list);
