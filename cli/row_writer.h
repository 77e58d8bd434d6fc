#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/batch_columns.h"
#include "cli/byte_stream.h"
#include "cli/result_columns.h"

// Output rows of tbeam-calc: CSV (RFC 4180 quoting) or JSON Lines, one row per section,
// the same columns in the same order either way.
namespace tbeam {

enum class OutputFormat { Csv, JsonLines };

// Gathers output in one fixed buffer and hands it to the sink when full, so memory stays
// the same however many rows go through. After a failed write it drops everything.
class OutputBuffer {
 public:
  explicit OutputBuffer(ByteSink& sink) : sink_(sink) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void put(char c) {
    if (used_ == buffer_.size()) {
      flush();
    }
    buffer_[used_++] = c;
  }
  void put(std::string_view text);
  void putNumber(double x);
  void putInteger(long long n);
  // Writes out what is held; false once any write has failed.
  bool flush();
  bool failed() const { return failed_; }
  std::error_code error() const { return sink_.error(); }

 private:
  ByteSink& sink_;
  std::array<char, 65536> buffer_;  // not cleared: only what was put in is ever read
  std::size_t used_ = 0;
  bool failed_ = false;
};

using InputCells = std::array<Cell, kInputCount>;

// The output's columns: those of the input copied through, before the fixed ones (the
// nine inputs and the results, unless others are given), and every column's JSON key,
// escaped once for all the writers. The names are kept in one piece of text, so that a
// header of many thousands costs little more than its bytes.
class OutputColumns {
 public:
  OutputColumns();
  explicit OutputColumns(std::span<const std::string> fixedNames);
  void addPassThrough(std::string_view name);

  std::size_t passThroughCount() const { return passThroughNames_.count(); }
  std::string_view passThroughName(std::size_t i) const { return passThroughNames_.at(i); }
  std::size_t fixedCount() const { return fixedNames_.count(); }
  std::string_view fixedName(std::size_t i) const { return fixedNames_.at(i); }
  // "name": of a column, counted from the first pass-through column.
  std::string_view jsonKey(std::size_t column) const {
    const std::size_t count = passThroughCount();
    return column < count ? passThroughKeys_.at(column) : fixedKeys_.at(column - count);
  }

 private:
  // Texts one after another, and where each ends.
  struct TextList {
    std::string text;
    std::vector<std::uint32_t> ends;
    std::size_t count() const { return ends.size(); }
    std::string_view at(std::size_t i) const {
      const std::size_t begin = i == 0 ? 0 : ends[i - 1];
      return std::string_view(text).substr(begin, ends[i] - begin);
    }
    void add(std::string_view item);
  };

  void addFixed(std::string_view name);

  TextList passThroughNames_, passThroughKeys_;
  TextList fixedNames_, fixedKeys_;
};

class RowWriter {
 public:
  // columns must outlive the writer.
  RowWriter(OutputBuffer& out, OutputFormat format, bool crlf, const OutputColumns& columns);

  // The CSV header line; JSON Lines has none.
  void writeHeader();
  // passThrough holds one cell per pass-through name.
  void writeRow(std::span<const Cell> passThrough, const InputCells& inputs,
                const ResultCells& results);

  // The same row a cell at a time: startRow(), one passThrough() for each pass-through
  // name, then finishRow().
  void startRow() { column_ = 0; }
  void passThrough(const Cell& cell) { writeCells(std::span(&cell, 1)); }
  void finishRow(const InputCells& inputs, const ResultCells& results);
  // The fixed columns as cells[order[0]], cells[order[1]]...: one for each fixed name.
  void finishRow(std::span<const Cell> cells, std::span<const Column> order);

 private:
  // The cells after those already in the row, count of them, cellAt(i) the i-th. The count
  // is kept here while they are written, since the writes through the buffer's bytes could
  // change any member.
  template <typename CellAt>
  void writeCellsOf(std::size_t count, CellAt cellAt) {
    std::size_t column = column_;
    if (format_ == OutputFormat::Csv) {
      for (std::size_t i = 0; i < count; ++i) {
        if (column++ > 0) {
          out_.put(',');
        }
        csvCell(cellAt(i));
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        out_.put(column == 0 ? '{' : ',');
        out_.put(columns_.jsonKey(column++));
        jsonCell(cellAt(i));
      }
    }
    column_ = column;
  }
  void writeCells(std::span<const Cell> cells) {
    writeCellsOf(cells.size(), [cells](std::size_t i) -> const Cell& { return cells[i]; });
  }
  void endRow();
  void csvCell(const Cell& cell);
  void jsonCell(const Cell& cell);
  void csvText(std::string_view text);
  void endLine();

  OutputBuffer& out_;
  OutputFormat format_;
  bool crlf_;
  const OutputColumns& columns_;
  std::size_t column_ = 0;  // of the row being written
};

// text as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
void putJsonString(OutputBuffer& out, std::string_view text);

}  // namespace tbeam
