// The MPI programs' command line: the run's settings in place of the
// configuration file.
#pragma once

#include <cstdio>
#include <string>

#include "mpi/mpi_process.h"

namespace sdcodes {

struct MpiFlags {
  bool given = false;     // false: no arguments, the configuration file is read
  std::string directory;  // the directory text ("" or ending with '/')
  std::string input;      // the input path, as given
  std::string items;      // target (d6), size, interval, print, as configuration text
  bool compress = false;  // --compress: M and S files written zstd-compressed (.zst)
  int min_distance = 0;   // --min-distance (d6), 0: none; every rank applies it
};

// Parses the arguments on every rank (they are the same on all).  Returns -1
// when the run goes on (flags.given tells how), otherwise the exit status:
// 0 after --help or --version, non-zero after a bad flag or value.  Only
// rank 0 prints.
int ParseMpiFlags(int argc, char** argv, int rank, MpiFlags& flags);

// Master: puts the directory text and the input path into p and returns the
// items as a stream in the configuration file's form (read and closed by
// MasterStartUp), or null after a message.
std::FILE* OpenFlagItems(const MpiFlags& flags, MpiProcess& p);

}  // namespace sdcodes
