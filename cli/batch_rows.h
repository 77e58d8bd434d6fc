#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch_columns.h"
#include "cli/batch_header.h"
#include "cli/batch_schedule.h"
#include "cli/byte_stream.h"
#include "cli/csv_cutter.h"
#include "cli/csv_reader.h"
#include "cli/result_columns.h"
#include "cli/row_writer.h"
#include "engine/demand_check.h"
#include "engine/moment_solver.h"
#include "engine/section_analysis.h"
#include "engine/section_record.h"

// The rows of a beam schedule: each record read, given to the engine and written as an
// output row, a chunk of rows at a time, with the count of what became of them.
namespace tbeam {

// The counting part of a report, for one chunk of rows or for all of them.
struct RowCounts {
  std::uint64_t rows = 0, solved = 0, invalid = 0, unsolved = 0;
  std::uint64_t firstFailedLine = 0;  // of the first row not solved; 0 when every row was
  std::string firstFailedReason;
  // Of the solved rows checked against their moments: how many passed every check, how many
  // did not, and the largest utilisation of any moment, with its row's line and mark (the
  // first row of that utilisation; the mark empty where the row has none).
  std::uint64_t ok = 0, notOk = 0;
  std::optional<double> worstUtilisation;
  std::uint64_t worstLine = 0;
  std::string worstMark;

  void count(const SectionOutcome& outcome, std::uint64_t line);
  void countCheck(const BeamCheck& beam, std::uint64_t line, std::string_view mark);
  // Adds the counts of rows that came after these; the first failure and the first row of
  // the worst utilisation stay the earlier ones.
  void add(const RowCounts& later);
};

// Rows cut from the input in order, read, solved and written together on a worker, and
// their output written in order.
struct BatchChunk {
  // At most, so that a chunk's output stays a few hundred KiB even for rows of one byte.
  static constexpr std::size_t kRows = 512;

  CsvPiece piece;                                   // the rows' records, as cut
  std::size_t count = 0;                            // rows
  std::size_t footprint = 0;                        // bytes the piece held when handed on
  std::uint64_t bytesRead = 0;                      // of the input, after the chunk's last record
  std::chrono::steady_clock::time_point firstRead;  // when its first record was read
  std::string text;                                 // the chunk's output rows
  RowCounts counts;
};

// Solves the rows of a chunk and writes their output rows into its text, counting them:
// first its records are read from its piece and every row is read from them, then the sections of
// the rows that read are solved together in the processor's vector lanes (solveSections, bit for
// bit solveSection), then each row is analysed, checked against its moments and written in turn.
// One for each thread that does this; it keeps what it needs from chunk to chunk.
class ChunkSolver {
 public:
  ChunkSolver(const HeaderLayout& layout, OutputFormat format, bool crlf,
              const OutputColumns& columns, const ScheduleOptions& options);
  ChunkSolver(const ChunkSolver&) = delete;
  ChunkSolver& operator=(const ChunkSolver&) = delete;

  void solveAndWrite(BatchChunk& chunk);

 private:
  static constexpr std::size_t kRowsAtOnce = 64;

  // Appends to the text of the chunk being solved.
  class ChunkSink final : public ByteSink {
   public:
    bool writeAll(std::string_view text) override {
      text_->append(text);
      return true;
    }
    void target(std::string& text) { text_ = &text; }

   private:
    std::string* text_ = nullptr;
  };

  // A row of the chunk, read: its cells, which point into its record (those of the inputs
  // filled as it is read, the others as it is written), what it gives the engine, and why
  // it never reaches the engine, empty when it does.
  struct ReadRow {
    RowCells cells{};
    ScheduleRow schedule;
    std::string reason;
  };

  void solveAndWrite(std::span<CsvRecord> records, BatchChunk& chunk);
  std::size_t readRows(std::span<const CsvRecord> records);
  void readRow(const CsvRecord& record, ReadRow& row, std::size_t& sections);
  void finishRow(ReadRow& row, std::size_t& section);
  void writeRow(const CsvRecord& record, const ReadRow& row);
  std::string_view markOf(const CsvRecord& record) const;

  const HeaderLayout& layout_;
  const ScheduleOptions& options_;
  ChunkSink sink_;
  OutputBuffer buffer_{sink_};
  RowWriter writer_;
  std::vector<CsvRecord> records_ = std::vector<CsvRecord>(kRowsAtOnce);
  std::vector<ReadRow> rows_ = std::vector<ReadRow>(kRowsAtOnce);
  // The sections of the rows that read, in the order of the rows, and their results.
  std::vector<SectionRecord> sections_ = std::vector<SectionRecord>(kRowsAtOnce);
  std::vector<SolveResult> results_ = std::vector<SolveResult>(kRowsAtOnce);
  // The row being written: what became of its section, and of its moments. The outcome
  // points into the analysis and the row's reason.
  SectionAnalysis analysis_{};
  SectionOutcome outcome_;
  DemandScratch scratch_;
  std::optional<BeamCheck> beam_;  // the check of a solved row against its moments
};

}  // namespace tbeam
