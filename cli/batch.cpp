#include "cli/batch.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/batch_cutting.h"
#include "cli/batch_header.h"
#include "cli/batch_rows.h"
#include "cli/byte_stream.h"
#include "cli/csv_cutter.h"
#include "cli/csv_reader.h"
#include "cli/ordered_pipeline.h"
#include "cli/row_writer.h"

namespace tbeam {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kMostWorkers = 8;
// A chunk is handed on at BatchChunk::kRows rows, or once its records hold this many bytes:
// a worker then takes a chunk every millisecond or so, and none waits on another's hand-over.
constexpr std::size_t kChunkBytes = 1 << 16;
// The pieces of the chunks handed on and not yet written hold at most about this much;
// beyond it the oldest is written before more is read.
constexpr std::size_t kMostBytesInFlight = 1 << 21;
// A chunk's text or piece that grew beyond this is let go once written; below it, each is
// kept for the next chunk (a chunk's output of JSON Lines takes about 320 KiB), since
// memory handed back and asked for again costs a page fault every 4 KiB.
constexpr std::size_t kKeptTextBytes = 1 << 19;
// An open chunk's first record has not been read yet.
constexpr Clock::time_point kNotYet = CuttingThread::kNotYet;
// While pieces are being cut, how often the chunks done are written.
constexpr std::chrono::milliseconds kWritePoll{2};
// When the input pauses, the rows read so far are solved and written once it has been
// quiet this long, or at the latest once the oldest of them has waited kLongestWait.
// Rows that come faster than that fill their chunks as before.
constexpr std::chrono::milliseconds kQuietInput = CuttingThread::kQuietInput;
constexpr std::chrono::milliseconds kLongestWait = CuttingThread::kLongestWait;

// Everything after the header: cutting the input into chunks on this thread, reading and
// solving them on the workers, writing them in order on this thread again.
class Batch {
 public:
  Batch(CsvCutter& cutter, ByteSink& out, BatchObserver* observer)
      : cutter_(cutter), out_(out), observer_(observer) {}

  void run(const HeaderLayout& layout, const BatchOptions& options, const OutputColumns& columns,
           unsigned workers, BatchReport& report);

 private:
  using Pipeline = OrderedPipeline<BatchChunk>;

  void readAll();
  void readCutAhead();
  BatchChunk* openChunk();
  void handOn();
  bool beforeRead();
  bool write(BatchChunk& chunk);
  void finish(BatchReport& report);

  CsvCutter& cutter_;
  ByteSink& out_;
  BatchObserver* observer_;
  Pipeline* pipeline_ = nullptr;
  BatchChunk* open_ = nullptr;  // being filled, not yet handed on
  std::size_t bytesInFlight_ = 0;
  std::error_code writeError_;
  RowCounts counts_;
};

void Batch::run(const HeaderLayout& layout, const BatchOptions& options,
                const OutputColumns& columns, unsigned workers, BatchReport& report) {
  // Each solver is made by the thread that uses it, in memory of its own: solvers made
  // one after another here shared cache lines, which cost the workers 5 to 8% of their rate.
  std::vector<std::unique_ptr<ChunkSolver>> solvers(std::max(workers, 1U));
  const auto solve = [&](BatchChunk& chunk, unsigned worker) {
    std::unique_ptr<ChunkSolver>& solver = solvers[worker];
    if (!solver) {
      solver = std::make_unique<ChunkSolver>(layout, options.format, options.crlf, columns,
                                             options.schedule);
    }
    solver->solveAndWrite(chunk);
  };
  // Twice as many chunks as workers keep every worker busy while the oldest is written.
  Pipeline pipeline(workers > 1 ? workers : 0, workers > 1 ? 2 * workers : 1, solve,
                    [&](BatchChunk& chunk) { return write(chunk); });
  pipeline_ = &pipeline;
  try {
    if (pipeline.workers() > 0) {
      readCutAhead();
    } else {
      readAll();
    }
  } catch (const std::bad_alloc&) {
    report.end = BatchEnd::OutOfMemory;
    report.message = "out of memory";  // short enough to need no memory of its own
  }
  if (report.end == BatchEnd::Finished && pipeline.failed()) {
    report.end = BatchEnd::WriteFailed;
    report.message = writeError_.message();
  }
  finish(report);
}

// The cutter fills the open chunk with records. Should the input pause, the rows before the
// pause are handed on at once and written once solved.
void Batch::readAll() {
  const std::function<bool()> beforeRead = [this] { return this->beforeRead(); };
  for (;;) {
    BatchChunk* chunk = openChunk();
    if (chunk == nullptr) {
      return;  // a write failed
    }
    const CsvCutter::Stop stop =
        cutter_.fill(chunk->piece, kChunkBytes, BatchChunk::kRows, beforeRead);
    if (chunk->piece.count > 0) {
      handOn();
    }
    if (stop == CsvCutter::Stop::End) {
      break;
    }
    if (stop == CsvCutter::Stop::Asked) {
      pipeline_->drain();
    }
  }
  pipeline_->drain();
}

// As readAll, with the input cut on a thread of its own, so that this one only hands the
// pieces on and writes; it falls back on readAll when no thread can be started. While it
// waits for a piece, it writes the chunks that are done.
void Batch::readCutAhead() {
  std::optional<CuttingThread> cutting;
  try {
    cutting.emplace(cutter_, kChunkBytes, BatchChunk::kRows);
  } catch (const std::system_error&) {
    readAll();
    return;
  }
  for (;;) {
    CuttingThread::Piece* piece =
        cutting->next(pipeline_->oldest() != nullptr ? std::optional(kWritePoll) : std::nullopt);
    if (piece == nullptr) {
      if (!pipeline_->writeDone()) {
        break;
      }
      continue;
    }
    BatchChunk* chunk = openChunk();
    if (chunk == nullptr) {
      break;  // a write failed
    }
    std::swap(chunk->piece, piece->piece);
    chunk->firstRead = piece->firstRead;
    const CsvCutter::Stop stop = piece->stop;
    cutting->done();
    if (chunk->piece.count > 0) {
      handOn();
    }
    if (stop == CsvCutter::Stop::End) {
      break;
    }
    if (stop == CsvCutter::Stop::Asked) {
      if (!pipeline_->drain()) {
        break;  // a write failed: no more input is waited for
      }
      cutting->resume();
    }
  }
  pipeline_->drain();
}

// The chunk being filled, or a new one when there is none.
BatchChunk* Batch::openChunk() {
  if (open_ == nullptr) {
    while (bytesInFlight_ > kMostBytesInFlight && pipeline_->writeOldest()) {
    }
    open_ = pipeline_->next();
    if (open_ != nullptr) {
      open_->firstRead = kNotYet;
    }
  }
  return open_;
}

void Batch::handOn() {
  if (open_->firstRead == kNotYet) {
    open_->firstRead = Clock::now();
  }
  open_->footprint = open_->piece.footprint();
  open_->bytesRead = open_->piece.bytesRead;
  bytesInFlight_ += open_->footprint;
  pipeline_->submit();
  open_ = nullptr;
}

// The cutter may be about to wait for input. Rows read are not kept waiting with it: true
// when the open chunk's rows are to be handed on now.
bool Batch::beforeRead() {
  if (!pipeline_->writeDone()) {
    return true;  // a write failed: read no more
  }
  const bool openRows = open_ != nullptr && open_->piece.count > 0;
  if (openRows && open_->firstRead == kNotYet) {
    open_->firstRead = Clock::now();
  }
  const BatchChunk* oldest = pipeline_->oldest();
  if (oldest == nullptr && !openRows) {
    return false;  // nothing waits to be written
  }
  const Clock::time_point latest = (oldest != nullptr ? oldest : open_)->firstRead + kLongestWait;
  const Clock::time_point now = Clock::now();
  if (now < latest &&
      cutter_.source().waitForInput(
          std::min(kQuietInput, std::chrono::ceil<std::chrono::milliseconds>(latest - now)))) {
    return false;
  }
  if (openRows) {
    return true;
  }
  pipeline_->drain();
  return false;
}

bool Batch::write(BatchChunk& chunk) {
  bytesInFlight_ -= chunk.footprint;
  if (!out_.writeAll(chunk.text)) {
    writeError_ = out_.error();
    return false;
  }
  if (chunk.text.capacity() > kKeptTextBytes) {
    std::string().swap(chunk.text);
  }
  if (chunk.piece.text.capacity() > kKeptTextBytes) {
    std::string().swap(chunk.piece.text);
  }
  counts_.add(chunk.counts);
  if (observer_ != nullptr && chunk.count > 0) {
    observer_->rowsDone(counts_.rows, chunk.bytesRead);
  }
  return true;
}

// Moves what it can, so that it needs no memory after an allocation has failed.
void Batch::finish(BatchReport& report) {
  report.rows = counts_.rows;
  report.solved = counts_.solved;
  report.invalid = counts_.invalid;
  report.unsolved = counts_.unsolved;
  report.firstFailedLine = counts_.firstFailedLine;
  report.firstFailedReason = std::move(counts_.firstFailedReason);
  report.ok = counts_.ok;
  report.notOk = counts_.notOk;
  report.worstUtilisation = counts_.worstUtilisation;
  report.worstLine = counts_.worstLine;
  report.worstMark = std::move(counts_.worstMark);
}

// The cores this process may run on, which a container or taskset may make fewer than
// the machine has.
unsigned usableCores() {
#ifdef __linux__
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
#endif
  return std::thread::hardware_concurrency();
}

BatchReport failed(BatchEnd end, std::string message) {
  BatchReport report;
  report.end = end;
  report.message = std::move(message);
  return report;
}

OutputColumns outputColumns(const HeaderLayout& layout) {
  OutputColumns columns(layout.plan.names);
  for (const std::uint32_t column : layout.passThroughColumns) {
    columns.addPassThrough(layout.name(column));
  }
  return columns;
}

BatchReport readAndSolve(ByteSource& in, ByteSink& out, const BatchOptions& options,
                         BatchObserver* observer) {
  CsvReader reader(in);
  CsvRecord record;
  // Nothing after a header that cannot be used is read, so it need not be read to its end.
  if (!reader.next(record, CsvReader::AtLimit::Stop)) {
    if (reader.error()) {
      return failed(BatchEnd::ReadFailed, reader.error().message());
    }
    return failed(BatchEnd::BadInput, "the input is empty: no header");
  }
  HeaderCheck header = checkHeader(std::move(record), options.schedule);
  if (!header.layout) {
    return failed(BatchEnd::BadInput, std::move(header.problem));
  }
  const HeaderLayout& layout = *header.layout;
  const OutputColumns columns = outputColumns(layout);
  {
    OutputBuffer buffer(out);
    RowWriter(buffer, options.format, options.crlf, columns).writeHeader();
    if (!buffer.flush()) {
      return failed(BatchEnd::WriteFailed, buffer.error().message());
    }
  }
  const unsigned workers =
      options.workers != 0 ? options.workers : std::clamp(usableCores(), 1u, kMostWorkers);
  BatchReport report;
  report.checked = layout.plan.demands;
  CsvCutter cutter(reader);
  Batch(cutter, out, observer).run(layout, options, columns, workers, report);
  if (report.end == BatchEnd::Finished && cutter.error()) {
    report.end = BatchEnd::ReadFailed;
    report.message = cutter.error().message();
  }
  return report;
}

}  // namespace

BatchReport runBatch(ByteSource& in, ByteSink& out, const BatchOptions& options,
                     BatchObserver* observer) {
  try {
    return readAndSolve(in, out, options, observer);
  } catch (const std::bad_alloc&) {
    return failed(BatchEnd::OutOfMemory, "out of memory");
  }
}

}  // namespace tbeam
