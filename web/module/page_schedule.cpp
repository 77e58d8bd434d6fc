#include "web/module/page_schedule.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "cli/batch_header.h"
#include "cli/batch_reasons.h"
#include "cli/byte_stream.h"
#include "cli/csv_cutter.h"
#include "cli/csv_reader.h"
#include "cli/row_writer.h"
#include "text/number_text.h"
#include "text/text_join.h"

namespace tbeam {

namespace {

// The input bytes of a chunk at most, as tbeam-calc's batch cuts them.
constexpr std::size_t kChunkBytes = 1 << 16;

// The page's text as a source that never waits.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, text_.size());
    std::memcpy(buffer, text_.data(), count);
    text_.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string_view text_;
};

class TextSink final : public ByteSink {
 public:
  explicit TextSink(std::string& text) : text_(text) {}
  bool writeAll(std::string_view text) override {
    text_.append(text);
    return true;
  }

 private:
  std::string& text_;
};

// The output's columns as tbeam-calc's batch lays them out: the plan's, then those passed
// through.
OutputColumns outputColumns(const HeaderLayout& layout) {
  OutputColumns columns(layout.plan.names);
  for (const std::uint32_t column : layout.passThroughColumns) {
    columns.addPassThrough(layout.name(column));
  }
  return columns;
}

void solveRows(CsvReader& reader, const HeaderLayout& layout, const ScheduleOptions& options,
               PageSchedule& schedule) {
  const OutputColumns columns = outputColumns(layout);
  // The writers' buffers are 64 KiB each: on the heap, since the module's stack is small.
  {
    TextSink sink(schedule.csv);
    const auto buffer = std::make_unique<OutputBuffer>(sink);
    RowWriter(*buffer, OutputFormat::Csv, false, columns).writeHeader();
    buffer->flush();
  }
  const auto solver =
      std::make_unique<ChunkSolver>(layout, OutputFormat::Csv, false, columns, options);
  // The rows in chunks as the batch cuts them, read and solved by the chunk solver.
  CsvCutter cutter(reader);
  BatchChunk chunk;
  for (CsvCutter::Stop stop = CsvCutter::Stop::Full; stop != CsvCutter::Stop::End;) {
    stop = cutter.fill(chunk.piece, kChunkBytes, BatchChunk::kRows, {});
    if (chunk.piece.count == 0) {
      continue;
    }
    solver->solveAndWrite(chunk);
    schedule.csv += chunk.text;
    schedule.counts.add(chunk.counts);
  }
}

}  // namespace

PageSchedule runPageSchedule(std::string_view csv, const ScheduleOptions& options) {
  PageSchedule schedule;
  TextSource source(csv);
  const auto reading = std::make_unique<CsvReader>(source);  // its buffer too is 64 KiB
  CsvReader& reader = *reading;
  CsvRecord record;
  if (!reader.next(record, CsvReader::AtLimit::Stop)) {
    schedule.problem = "the input is empty: no header";
    return schedule;
  }
  HeaderCheck header = checkHeader(std::move(record), options);
  if (!header.layout) {
    schedule.problem = std::move(header.problem);
    return schedule;
  }
  schedule.read = true;
  schedule.checked = header.layout->plan.demands;
  solveRows(reader, *header.layout, options, schedule);
  return schedule;
}

std::string scheduleSummary(const PageSchedule& schedule) {
  const RowCounts& n = schedule.counts;
  if (!schedule.checked) {
    return joined({decimalText(n.rows), n.rows == 1 ? " section: " : " sections: ",
                   decimalText(n.solved), " solved, ", decimalText(n.invalid), " invalid, ",
                   decimalText(n.unsolved), " without convergence"});
  }
  return checkTallyText(
      {n.rows, n.ok, n.notOk, n.invalid, n.unsolved, n.worstUtilisation, n.worstLine, n.worstMark});
}

}  // namespace tbeam
