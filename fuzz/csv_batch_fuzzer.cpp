// A beam schedule of any bytes through runBatch: from a source that hands them out in
// pieces of a size the input chooses and may fail at its end, to a sink that only counts
// and may fail. Whatever the bytes, the batch ends, its counts add up, a failure is never
// reported as success, and nothing is written after a failed write.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <thread>

#include "cli/batch.h"
#include "cli/byte_stream.h"
#include "fuzz/fuzz_check.h"

namespace tbeam {
namespace {

using fuzz::check;

// The input's first byte: how to run the batch.
struct Setup {
  explicit Setup(std::uint8_t bits)
      : json(bits & 1),
        crlf(bits & 2),
        twoWorkers(bits & 4),
        readFails(bits & 8),
        writeFails(bits & 16),
        piece(std::size_t{1} << (2 * (bits >> 5))) {}
  bool json, crlf, twoWorkers, readFails, writeFails;
  std::size_t piece;  // most bytes handed out by one read: 1, 4, 16, ... 16384
};

class PieceSource final : public ByteSource {
 public:
  PieceSource(std::string_view bytes, std::size_t piece, bool failsAtEnd)
      : bytes_(bytes), piece_(piece), failsAtEnd_(failsAtEnd) {}

  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    check(!ended_, "a source is never read again after it reported its end or an error");
    const std::size_t count = std::min({size, piece_, bytes_.size()});
    if (count == 0) {
      ended_ = true;
      return failsAtEnd_ ? -1 : 0;
    }
    std::copy_n(bytes_.data(), count, buffer);
    bytes_.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::error_code error() const override {
    return failsAtEnd_ && ended_ ? std::make_error_code(std::errc::io_error) : std::error_code{};
  }
  bool failed() const { return failsAtEnd_ && ended_; }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  bool failsAtEnd_;
  bool ended_ = false;
};

// Keeps no bytes: counts them and the lines, and refuses a write past room bytes.
class CountingSink final : public ByteSink {
 public:
  explicit CountingSink(std::size_t room) : room_(room) {}

  bool writeAll(std::string_view text) override {
    check(!failed_, "nothing is written after a write failed");
    if (bytes_ + text.size() > room_) {
      failed_ = true;
      return false;
    }
    bytes_ += text.size();
    lines_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return true;
  }
  std::error_code error() const override {
    return failed_ ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
  }
  std::size_t bytes() const { return bytes_; }
  std::size_t lines() const { return lines_; }
  bool failed() const { return failed_; }

 private:
  std::size_t room_;
  std::size_t bytes_ = 0;
  std::size_t lines_ = 0;
  bool failed_ = false;
};

class CheckingObserver final : public BatchObserver {
 public:
  explicit CheckingObserver(std::size_t inputBytes) : inputBytes_(inputBytes) {}
  void rowsDone(std::uint64_t rows, std::uint64_t bytesRead) override {
    check(std::this_thread::get_id() == caller_, "progress is told on the calling thread");
    check(rows >= rows_, "the rows done never go down");
    check(bytesRead <= inputBytes_, "no more bytes are read than there are");
    rows_ = rows;
  }

 private:
  std::thread::id caller_ = std::this_thread::get_id();
  std::size_t inputBytes_;
  std::uint64_t rows_ = 0;
};

void checkReport(const BatchReport& report, const Setup& setup, const PieceSource& in,
                 const CountingSink& out) {
  check(report.rows == report.solved + report.invalid + report.unsolved,
        "every row is solved, invalid or unsolved");
  check(report.ok + report.notOk == (report.checked ? report.solved : 0),
        "in a schedule with moments every solved row is OK or NOT OK; without, none is");
  check(report.end == BatchEnd::Finished || !report.message.empty(), "a failure says what");
  if (report.end == BatchEnd::BadInput) {
    check(out.bytes() == 0 && report.rows == 0, "a bad header comes before any output");
  }
  if (in.failed() || out.failed()) {
    check(report.end != BatchEnd::Finished, "a failed read or write is not reported as success");
  }
  if (report.end != BatchEnd::Finished) {
    return;
  }
  check((report.firstFailedLine == 0) == (report.solved == report.rows),
        "the first failed line is given exactly when a row failed");
  if (setup.json) {
    check(out.lines() == report.rows, "one JSON line a row");
  } else {
    check(out.lines() >= report.rows + 1, "a CSV header and at least a line a row");
  }
}

}  // namespace
}  // namespace tbeam

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tbeam;
  if (size < 2) {
    return 0;
  }
  const Setup setup(data[0]);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  PieceSource in(bytes, setup.piece, setup.readFails);
  CountingSink out(setup.writeFails ? std::size_t{data[1]} * 16 : SIZE_MAX);
  CheckingObserver observer(bytes.size());
  BatchOptions options;
  options.format = setup.json ? OutputFormat::JsonLines : OutputFormat::Csv;
  options.crlf = setup.crlf;
  options.workers = setup.twoWorkers ? 2 : 1;
  const BatchReport report = runBatch(in, out, options, &observer);
  checkReport(report, setup, in, out);
  return 0;
}
