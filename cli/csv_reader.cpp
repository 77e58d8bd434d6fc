#include "cli/csv_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace tbeam {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool endsUnquotedField(char c) {
  return c == ',' || c == '\r' || c == '\n';
}

}  // namespace

bool CsvReader::refill() {
  if (atEnd_) {
    return false;  // a source that said it has ended is never asked again
  }
  if (beforeRead_) {
    beforeRead_();
  }
  bytesBefore_ += end_;
  pos_ = end_ = 0;
  const std::ptrdiff_t got = source_->readSome(storage_.get(), kBufferBytes);
  if (got <= 0) {
    atEnd_ = true;
    if (got < 0) {
      error_ = source_->error();
    }
    return false;
  }
  end_ = static_cast<std::size_t>(got);
  return true;
}

// The mark may arrive split over several reads, so gather three bytes first.
void CsvReader::skipByteOrderMark() {
  while (end_ < kByteOrderMark.size() && !atEnd_) {
    const std::ptrdiff_t got = source_->readSome(storage_.get() + end_, kBufferBytes - end_);
    if (got <= 0) {
      atEnd_ = true;
      if (got < 0) {
        error_ = source_->error();
      }
      break;
    }
    end_ += static_cast<std::size_t>(got);
  }
  if (std::string_view(data_, end_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    pos_ = kByteOrderMark.size();
  }
}

void CsvReader::markProblem(CsvRecord& record, CsvProblem problem) {
  if (record.cut()) {
    return;  // nothing else about a record cut short is worth saying
  }
  const bool cut = problem == CsvProblem::TooLong || problem == CsvProblem::TooManyFields;
  if (record.problem == CsvProblem::None || cut) {
    record.problem = problem;  // a cut outranks the others: the record has no fields left
    record.problemField = record.ends.size();
  }
  if (!cut) {
    return;
  }
  if (atLimit_ == AtLimit::Stop) {
    stopped_ = true;
    record.bytes.resize(record.ends.empty() ? 0 : record.ends.back());  // whole fields only
    return;
  }
  record.release();  // the memory is let go at once
}

void CsvReader::append(CsvRecord& record, char c) {
  if (record.cut()) {
    return;
  }
  if (record.bytes.size() >= kMaxRecordBytes) {
    markProblem(record, CsvProblem::TooLong);
    return;
  }
  record.bytes.push_back(c);
}

// Copies the run of plain bytes up to the next comma or line end, a buffer at a time.
void CsvReader::appendRun(CsvRecord& record) {
  for (;;) {
    if (pos_ == end_ && !refill()) {
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < end_ && !endsUnquotedField(data_[pos_])) {
      ++pos_;
    }
    const std::size_t count = pos_ - start;
    if (!record.cut()) {
      if (record.bytes.size() + count > kMaxRecordBytes) {
        markProblem(record, CsvProblem::TooLong);
        if (stopped_) {
          return;
        }
      } else {
        record.bytes.append(data_ + start, count);
      }
    }
    if (pos_ < end_) {
      return;
    }
  }
}

void CsvReader::readQuoted(CsvRecord& record) {
  for (;;) {
    const int c = get();
    if (c == kEnd) {
      markProblem(record, CsvProblem::UnclosedQuote);
      return;
    }
    if (c == '"') {
      if (peek() != '"') {
        break;
      }
      get();
    } else if (c == '\n' || (c == '\r' && peek() != '\n')) {
      ++line_;  // a CR LF pair counts once, at its LF
    }
    append(record, static_cast<char>(c));
    if (stopped_) {
      return;
    }
  }
  const int after = peek();
  if (after != kEnd && !endsUnquotedField(static_cast<char>(after))) {
    markProblem(record, CsvProblem::TextAfterQuote);
    appendRun(record);
  }
}

// A field beyond the limit, or in a record already cut; false when reading stops here.
bool CsvReader::endFieldAtLimit(CsvRecord& record) {
  if (!record.cut()) {
    markProblem(record, CsvProblem::TooManyFields);
  }
  return !stopped_;
}

// Ends the field just read; true when another field of the record follows.
inline bool CsvReader::endField(CsvRecord& record) {
  if (record.ends.size() < kMaxFields && !record.cut()) [[likely]] {
    record.ends.push_back(static_cast<std::uint32_t>(record.bytes.size()));
  } else if (!endFieldAtLimit(record)) {
    return false;
  }
  const int c = get();
  if (c == ',') {
    return true;
  }
  if (c == '\r' || c == '\n') {
    ++line_;
    if (c == '\r' && peek() == '\n') {
      get();
    }
  }
  return false;
}

bool CsvReader::next(CsvRecord& record, AtLimit atLimit) {
  record.bytes.clear();
  record.ends.clear();
  record.problem = CsvProblem::None;
  record.problemField = 0;
  atLimit_ = atLimit;
  stopped_ = false;
  if (!started_) {
    started_ = true;
    skipByteOrderMark();
  }
  const int first = peek();
  if (first == kEnd) {
    return false;
  }
  record.line = line_;
  record.blankLine = first == '\r' || first == '\n';
  do {
    if (peek() == '"') {
      get();
      readQuoted(record);
    } else {
      appendRun(record);
    }
  } while (!stopped_ && endField(record));
  if (record.blankLine) {
    record.ends.clear();  // nothing on the line, not even one empty field
  }
  return !error_;  // a record cut short by a read error is not handed out
}

}  // namespace tbeam
