#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/batch_columns.h"
#include "cli/byte_stream.h"
#include "cli/row_writer.h"

// A beam schedule through the engine: CSV in, one output row per input row, streamed.
namespace tbeam {

struct BatchOptions {
  // Written out so that callers may give the first few alone: {format, crlf, workers}.
  BatchOptions(OutputFormat format = OutputFormat::Csv, bool crlf = false, unsigned workers = 0,
               ScheduleOptions schedule = {})
      : format(format), crlf(crlf), workers(workers), schedule(schedule) {}

  OutputFormat format;
  bool crlf;  // CSV lines end in CR LF rather than LF
  // Threads that read, solve and format rows while another cuts the input into chunks and
  // the calling thread writes them in order: 0 for one per core (up to 8), 1 for none
  // besides the caller, which then does all. The output is the same whatever the number.
  unsigned workers;
  ScheduleOptions schedule;  // units, profile, the steel required
};

// Told on the calling thread, as rows are written, for a progress line.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;
  virtual void rowsDone(std::uint64_t rows, std::uint64_t bytesRead) = 0;
};

enum class BatchEnd { Finished, BadInput, ReadFailed, WriteFailed, OutOfMemory };

struct BatchReport {
  BatchEnd end = BatchEnd::Finished;
  std::string message;     // what went wrong, unless Finished
  std::uint64_t rows = 0;  // written
  std::uint64_t solved = 0;
  std::uint64_t invalid = 0;
  std::uint64_t unsolved = 0;         // no convergence
  std::uint64_t firstFailedLine = 0;  // line of the first row not solved, 0 if none
  std::string firstFailedReason;
  // Where the header named moments: the solved rows that passed every check and those that
  // did not, and the largest utilisation with its row's line and mark (empty for none).
  bool checked = false;
  std::uint64_t ok = 0, notOk = 0;
  std::optional<double> worstUtilisation;
  std::uint64_t worstLine = 0;
  std::string worstMark;
};

// Reads the header, then every row to the end; a row that cannot be read or solved is
// written with its status and reason like any other. BadInput (no header, or one that
// cannot be used) comes before any output. A row read is written within about a tenth of
// a second, even when no more input comes for a while; rows that arrive together are
// solved in chunks. The memory taken is a few MiB whatever the input.
BatchReport runBatch(ByteSource& in, ByteSink& out, const BatchOptions& options,
                     BatchObserver* observer = nullptr);

}  // namespace tbeam
