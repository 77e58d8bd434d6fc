#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/byte_stream.h"

// Reads CSV as RFC 4180 writes it, one record at a time with bounded memory: fields
// separated by commas, records ended by CR LF, LF or CR, fields in double quotes that
// may hold commas, line breaks and doubled quotes. A UTF-8 byte order mark before the
// first record is skipped.
namespace tbeam {

enum class CsvProblem {
  None,
  UnclosedQuote,   // the input ended inside a quoted field
  TextAfterQuote,  // a quoted field went on after its closing quote: "12"3
  TooLong,         // the record holds more bytes than the reader keeps
  TooManyFields,   // or more fields
};

struct CsvRecord {
  std::uint64_t line = 0;  // the line it starts on, from 1
  bool blankLine = false;  // a line with nothing at all on it; it has no fields
  CsvProblem problem = CsvProblem::None;
  std::size_t problemField = 0;  // index of the field at fault

  // Over one of the reader's limits: a record cut short keeps no fields, or, when the
  // reader stopped at the limit, the fields before it.
  bool cut() const {
    return problem == CsvProblem::TooLong || problem == CsvProblem::TooManyFields;
  }
  // The memory the record holds, in bytes.
  std::size_t footprint() const {
    return bytes.capacity() + ends.capacity() * sizeof(std::uint32_t);
  }
  // Empties the record and lets its memory go. Assigning an empty record would not: a
  // string moved from a short one keeps its own buffer.
  void release() {
    std::string().swap(bytes);
    std::vector<std::uint32_t>().swap(ends);
  }

  std::size_t fieldCount() const { return ends.size(); }
  std::string_view field(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(begin, ends[i] - begin);
  }

  // The fields' contents without quotes, one after another, and where each one ends.
  std::string bytes;
  std::vector<std::uint32_t> ends;
};

class CsvReader {
 public:
  // No record may hold more bytes of fields than this, nor more fields, so that none
  // takes more than a few MiB however it is made (a line of commas has empty fields).
  static constexpr std::size_t kMaxRecordBytes = 1 << 20;
  static constexpr std::size_t kMaxFields = 1 << 18;

  // What next() does with a record over a limit: read it to its end, keep none of its
  // fields and go on with the next (TooLong, TooManyFields); or stop reading at once,
  // with the fields before the limit kept, when nothing after it will be read.
  enum class AtLimit { ReadToTheEnd, Stop };

  // The buffer is left uninitialised: it is only ever read where a read has filled it.
  explicit CsvReader(ByteSource& source)
      : source_(&source), storage_(new char[kBufferBytes]), data_(storage_.get()) {}
  // Goes on reading source where another reader left it, at a record's start on line
  // firstLine.
  CsvReader(ByteSource& source, std::uint64_t firstLine) : CsvReader(source) {
    line_ = firstLine;
    started_ = true;
  }
  // Reads the records of text alone, which begins a record on line firstLine and is the
  // whole input from there: the records a cutter cut (CsvCutter), read on a worker.
  CsvReader(std::string_view text, std::uint64_t firstLine)
      : data_(text.data()), end_(text.size()), line_(firstLine), started_(true), atEnd_(true) {}

  // The next record; false at the end of the input or when reading failed (error()).
  bool next(CsvRecord& record, AtLimit atLimit = AtLimit::ReadToTheEnd);

  // Called before each read from the source, which may wait for input that has not yet
  // come: a chance to hand on what was read so far.
  void beforeEachRead(std::function<void()> call) { beforeRead_ = std::move(call); }

  ByteSource& source() { return *source_; }
  std::error_code error() const { return error_; }
  std::uint64_t bytesRead() const { return bytesBefore_ + pos_; }
  // What was read from the source and not yet taken into a record, the line the next
  // record starts on, and whether the source has said it has ended: for a reader that goes
  // on from here.
  std::string_view buffered() const { return {data_ + pos_, end_ - pos_}; }
  std::uint64_t line() const { return line_; }
  bool ended() const { return atEnd_; }

 private:
  static constexpr int kEnd = -1;
  static constexpr std::size_t kBufferBytes = 65536;

  int peek() {
    if (pos_ == end_ && !refill()) {
      return kEnd;
    }
    return static_cast<unsigned char>(data_[pos_]);
  }
  int get() {
    const int c = peek();
    if (c != kEnd) {
      ++pos_;
    }
    return c;
  }
  bool refill();
  void skipByteOrderMark();
  void endLine(int c);
  void append(CsvRecord& record, char c);
  void appendRun(CsvRecord& record);
  void readQuoted(CsvRecord& record);
  void readUnquoted(CsvRecord& record);
  bool endField(CsvRecord& record);
  bool endFieldAtLimit(CsvRecord& record);
  void markProblem(CsvRecord& record, CsvProblem problem);

  ByteSource* source_ = nullptr;  // none when reading a text alone
  std::function<void()> beforeRead_;
  std::unique_ptr<char[]> storage_;  // what is read from the source
  const char* data_ = nullptr;
  std::size_t pos_ = 0, end_ = 0;
  std::uint64_t bytesBefore_ = 0;
  std::uint64_t line_ = 1;
  bool started_ = false;
  bool atEnd_ = false;
  AtLimit atLimit_ = AtLimit::ReadToTheEnd;
  bool stopped_ = false;  // the record being read stopped at a limit
  std::error_code error_;
};

}  // namespace tbeam
