// The console run loop: the scanner of run/input_file.h reads the records,
// the search (search/process.h) extends every usable one of the interval,
// and run/progress.h keeps the tally around each.
#include "app/run_loop.h"

#include <cinttypes>
#include <cstdio>

#include "run/console.h"
#include "run/input_file.h"
#include "run/input_open.h"
#include "run/output_files.h"
#include "run/progress.h"
#include "search/process.h"

namespace sdcodes {

bool RunInputLoop(GeneratorState& s, const char* file_name, int expected_k) {
  BeginRun(s, file_name, true);
  std::FILE* in = nullptr;
  int error = 0;
  const InputOpen opened = OpenInputFile(file_name, in, error);
  if (opened != InputOpen::kOpened) {
    EndRun(s);
    char why[400];
    DescribeInputOpen(opened, error, file_name, why, sizeof why);
    char text[480];
    std::snprintf(text, sizeof text,
                  "\nERROR: the input file %s at the start of the run; no matrix "
                  "is read.\n",
                  why);
    ReportFailure(s, text);
    return false;
  }
  RecordScan scan = StartScan(in, kProgramRecordRules, expected_k);
  RecordStatus status;
  while (NextRecord(scan, s.run.current_matrix, status)) {
    if (StopRequested()) {
      NoteStopBefore(s);  // this record is the first one not finished
      break;
    }
    s.run.matrix_number = scan.records;
    if constexpr (kDistance4) WriteTraceLine(s);
    ReportRecord(s, scan, status);
    if (!RecordUsable(status)) continue;
    if (InInterval(s.run.matrix_number, s.run.interval_size, s.run.interval_number)) {
      std::printf(" %" PRId64 " RRRreadmat \n  ", s.run.matrix_number);
      std::fflush(stdout);
      BeginInputCode(s);
      ProcessInputCode(s);
      if (!EndInputCode(s)) break;  // stopped: the code's output is dropped
      // A full disk: hours of work into files that cannot hold them would
      // be lost anyway; the run ends here and says so.
      if (!RunFilesWritable(s)) break;
    }
  }
  s.run.run_files.records_refused = scan.refused;
  s.run.run_files.records_converted = scan.converted;
  ReportScanSummary(s, scan);
  std::fclose(in);
  EndRun(s);
  return true;
}

}  // namespace sdcodes
