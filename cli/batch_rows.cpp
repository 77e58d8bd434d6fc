#include "cli/batch_rows.h"

#include <span>
#include <string>
#include <utility>

#include "cli/batch_demands.h"
#include "cli/batch_reasons.h"
#include "engine/lane_solver.h"
#include "engine/moment_solver.h"
#include "text/number_text.h"
#include "text/text_join.h"

namespace tbeam {

namespace {

// A record's buffers that grew beyond this are let go once it is solved, so that the
// chunks keep a few MiB at most between them however long some rows were.
constexpr std::size_t kKeptRecordBytes = 4096;

// Finds the first thing that keeps the row from being solved; empty when there is none.
std::string rowProblem(const CsvRecord& record, const HeaderLayout& layout) {
  if (record.problem != CsvProblem::None) {
    return recordProblem(record);
  }
  if (record.blankLine) {
    return linePrefix(record.line) + ": empty line";
  }
  const std::size_t count = record.fieldCount();
  const std::size_t columns = layout.columnCount();
  if (count < columns) {
    return joined({columnPrefix(record.line, count), " (", layout.name(count),
                   ") is missing: the row has ", decimalText(count), " of the header's ",
                   decimalText(columns), " columns"});
  }
  if (count > columns) {
    return joined({columnPrefix(record.line, columns), ": extra value ",
                   quoted(record.field(columns)), ", beyond the header's ", decimalText(columns),
                   " columns"});
  }
  return {};
}

}  // namespace

void RowCounts::count(const SectionOutcome& outcome, std::uint64_t line) {
  ++rows;
  switch (outcome.status) {
    case SolveStatus::Solved:
      ++solved;
      return;
    case SolveStatus::InvalidInput:
      ++invalid;
      break;
    case SolveStatus::NoConvergence:
      ++unsolved;
      break;
  }
  if (firstFailedLine == 0) {
    firstFailedLine = line;
    firstFailedReason = outcome.reason;
  }
}

void RowCounts::countCheck(const BeamCheck& beam, std::uint64_t line, std::string_view mark) {
  ++(beam.check == Verdict::Ok ? ok : notOk);
  const std::optional<double> worst = tbeam::worstUtilisation(beam);
  if (worst && (!worstUtilisation || *worst > *worstUtilisation)) {
    worstUtilisation = worst;
    worstLine = line;
    worstMark.assign(mark);
  }
}

void RowCounts::add(const RowCounts& later) {
  rows += later.rows;
  solved += later.solved;
  invalid += later.invalid;
  unsolved += later.unsolved;
  ok += later.ok;
  notOk += later.notOk;
  if (firstFailedLine == 0) {
    firstFailedLine = later.firstFailedLine;
    firstFailedReason = later.firstFailedReason;
  }
  if (later.worstUtilisation &&
      (!worstUtilisation || *later.worstUtilisation > *worstUtilisation)) {
    worstUtilisation = later.worstUtilisation;
    worstLine = later.worstLine;
    worstMark = later.worstMark;
  }
}

ChunkSolver::ChunkSolver(const HeaderLayout& layout, OutputFormat format, bool crlf,
                         const OutputColumns& columns, const ScheduleOptions& options)
    : layout_(layout), options_(options), writer_(buffer_, format, crlf, columns) {}

void ChunkSolver::solveAndWrite(BatchChunk& chunk) {
  chunk.text.clear();
  chunk.counts = {};
  chunk.count = 0;
  sink_.target(chunk.text);
  if (chunk.piece.readAlready) {
    solveAndWrite(std::span(&chunk.piece.record, 1), chunk);
  } else {
    CsvReader reader(chunk.piece.records(), chunk.piece.firstLine);
    for (std::size_t count = kRowsAtOnce; count == kRowsAtOnce;) {
      count = 0;
      while (count < kRowsAtOnce && reader.next(records_[count])) {
        ++count;
      }
      solveAndWrite(std::span(records_).first(count), chunk);
    }
  }
  buffer_.flush();
}

// A few of the chunk's rows at a time, whose records, cells and sections stay in the
// processor's nearest caches from their reading to their writing.
void ChunkSolver::solveAndWrite(std::span<CsvRecord> records, BatchChunk& chunk) {
  const std::size_t sections = readRows(records);
  solveSections(std::span(sections_).first(sections), std::span(results_).first(sections),
                *options_.profile);
  std::size_t section = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    CsvRecord& record = records[i];
    ReadRow& row = rows_[i];
    finishRow(row, section);
    writeRow(record, row);
    chunk.counts.count(outcome_, record.line);
    if (beam_) {
      chunk.counts.countCheck(*beam_, record.line, markOf(record));
    }
    if (record.footprint() > kKeptRecordBytes) {
      record.release();
    }
  }
  chunk.count += records.size();
}

// Reads every row of records, at most kRowsAtOnce; the sections of those that read are the
// first of sections_, as many as it returns.
std::size_t ChunkSolver::readRows(std::span<const CsvRecord> records) {
  std::size_t sections = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    readRow(records[i], rows_[i], sections);
  }
  return sections;
}

// Parses the record and fills its input cells; when it reads, its section is the next of
// sections_.
void ChunkSolver::readRow(const CsvRecord& record, ReadRow& row, std::size_t& sections) {
  // Without a schedule, the nine inputs and the results are every cell, and each is set.
  if (layout_.plan.schedule) {
    for (const Column column : layout_.plan.columns) {
      row.cells[at(column)] = Cell::absent();
    }
    row.schedule = {};
  }
  row.reason = rowProblem(record, layout_);
  std::string inputProblem = readScheduleRow(layout_, record, options_, row.cells, row.schedule);
  if (row.reason.empty()) {
    row.reason = std::move(inputProblem);
  }
  if (row.reason.empty()) {
    setInputs(sections_[sections++], row.schedule.inputs);
  }
}

// The one place a solved row is analysed and checked against its moments; fills the rest of
// its cells.
void ChunkSolver::finishRow(ReadRow& row, std::size_t& section) {
  beam_.reset();
  if (row.reason.empty()) {
    const SectionRecord& solved = sections_[section];
    analysis_ = analyseSection(solved, results_[section], row.schedule.dt);
    outcome_ = outcomeOf(analysis_);
    ++section;
    if (layout_.plan.demands && analysis_.values) {
      beam_ =
          checkBeam(solved, row.schedule.depths, row.schedule.demands, scratch_, *options_.profile);
    }
    if (row.schedule.dt) {
      row.cells[at(Column::Dt)] = Cell::of(*row.schedule.dt);  // in SI, as the results
    }
  } else {
    outcome_ = unreadRow(row.reason);
  }
  RowCells& cells = row.cells;
  fillResultCells(outcome_, std::span<Cell, kResultColumnCount>(&cells[at(Column::Status)],
                                                                kResultColumnCount));
  if (beam_) {
    fillDemandCells(*beam_, row.schedule.depths, cells);
  }
  if (layout_.plan.has(Column::Profile)) {
    cells[at(Column::Profile)] = Cell::textOf(options_.profile->name);
  }
  convertFromSi(cells, layout_.plan);
}

std::string_view ChunkSolver::markOf(const CsvRecord& record) const {
  const std::uint32_t column = layout_.markColumn;
  return column < record.fieldCount() ? record.field(column) : std::string_view();
}

void ChunkSolver::writeRow(const CsvRecord& record, const ReadRow& row) {
  writer_.startRow();
  for (const std::uint32_t column : layout_.passThroughColumns) {
    writer_.passThrough(column < record.fieldCount() ? Cell::textOf(record.field(column))
                                                     : Cell::absent());
  }
  writer_.finishRow(row.cells, layout_.plan.columns);
}

}  // namespace tbeam
