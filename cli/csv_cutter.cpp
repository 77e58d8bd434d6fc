#include "cli/csv_cutter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tbeam {

namespace {

// Bytes asked of the source at a time: a pipe's buffer.
constexpr std::size_t kReadBytes = 65536;

// Lines of a piece's records: each LF, and each CR not followed by an LF, as the reader
// counts them. No piece ends between a CR and its LF.
std::uint64_t linesIn(std::string_view text) {
  std::uint64_t lines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  for (std::size_t cr = text.find('\r'); cr != std::string_view::npos;
       cr = text.find('\r', cr + 1)) {
    lines += cr + 1 == text.size() || text[cr + 1] != '\n';
  }
  return lines;
}

// The bytes of a record begun, then the source.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(std::string_view prefix, ByteSource& source) : prefix_(prefix), source_(source) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    if (prefix_.empty()) {
      return source_.readSome(buffer, size);
    }
    const std::size_t count = std::min(size, prefix_.size());
    std::memcpy(buffer, prefix_.data(), count);
    prefix_.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::error_code error() const override { return source_.error(); }
  std::string_view unread() const { return prefix_; }

 private:
  std::string_view prefix_;
  ByteSource& source_;
};

}  // namespace

std::size_t CsvCutter::NextByte::in(const char* text, std::size_t from, std::size_t end) {
  std::size_t start = from;
  if (from >= from_ && from <= to_) {
    if (found_ != kNone && found_ >= from) {
      return found_;
    }
    if (found_ == kNone) {
      start = to_;  // none before there
    }
  }
  const void* at = start < end ? std::memchr(text + start, c_, end - start) : nullptr;
  from_ = from;
  to_ = end;
  found_ = at == nullptr ? kNone : static_cast<std::size_t>(static_cast<const char*>(at) - text);
  return found_ == kNone ? end : found_;
}

CsvCutter::CsvCutter(CsvReader& header)
    : source_(header.source()),
      carry_(header.buffered()),
      line_(header.line()),
      bytesTaken_(header.bytesRead()),
      ended_(header.ended()),
      error_(header.error()) {}

CsvCutter::Stop CsvCutter::fill(CsvPiece& piece, std::size_t bytes, std::size_t records,
                                const std::function<bool()>& beforeRead) {
  start(piece);
  for (;;) {
    scan(piece, records);
    if (piece.count == records || (piece.count > 0 && piece.bytes >= bytes)) {
      cut(piece);
      return Stop::Full;
    }
    if (ended_) {
      endInput(piece);
      cut(piece);
      return Stop::End;
    }
    if (beforeRead && beforeRead()) {
      cut(piece);
      return Stop::Asked;
    }
    if (piece.count == 0 && piece.bytes > kLongestKeptRecord) {
      return readLongRecord(piece, beforeRead);
    }
    if (!readMore(piece)) {
      endInput(piece);
      cut(piece);
      return Stop::End;
    }
  }
}

// The piece begins with what the last one left.
void CsvCutter::start(CsvPiece& piece) {
  piece.count = 0;
  piece.firstLine = line_;
  piece.readAlready = false;
  piece.record.release();
  if (piece.text.size() < carry_.size() + kReadBytes) {
    piece.text.resize(std::max(carry_.size(), kReadBytes) + kReadBytes);
  }
  carry_.copy(piece.text.data(), carry_.size());
  piece.bytes = carry_.size();
  carry_.clear();
  scanned_ = 0;
  recordsEnd_ = 0;
  state_ = State::FieldStart;
  quote_.forget();
  cr_.forget();
  quoteOrCr_ = unended_ = false;
}

void CsvCutter::scan(CsvPiece& piece, std::size_t most) {
  std::size_t i = scanned_;
  while (i < piece.bytes && piece.count < most) {
    i = state_ == State::FieldStart || state_ == State::Unquoted ? scanPlain(piece, i, most)
                                                                 : scanByte(piece, i);
  }
  scanned_ = i;
}

// Outside quotes, up to the next quote or CR: each LF ends a record.
std::size_t CsvCutter::scanPlain(CsvPiece& piece, std::size_t i, std::size_t most) {
  const char* text = piece.text.data();
  const std::size_t stop = std::min(quote_.in(text, i, piece.bytes), cr_.in(text, i, piece.bytes));
  const auto ends = static_cast<std::size_t>(std::count(text + i, text + stop, '\n'));
  if (piece.count + ends > most) {
    for (std::size_t left = most - piece.count; left > 0; --left) {
      i = static_cast<std::size_t>(static_cast<const char*>(std::memchr(text + i, '\n', stop - i)) -
                                   text) +
          1;
    }
    endRecord(piece, i);
    piece.count = most;
    return i;
  }
  if (ends > 0) {
    const void* last = ::memrchr(text + i, '\n', stop - i);
    recordsEnd_ = static_cast<std::size_t>(static_cast<const char*>(last) - text) + 1;
    piece.count += ends;
  }
  if (stop > i) {
    const char before = text[stop - 1];
    state_ = before == ',' || before == '\n' ? State::FieldStart : State::Unquoted;
  }
  if (stop == piece.bytes) {
    return stop;
  }
  quoteOrCr_ = true;
  if (text[stop] == '\r') {
    state_ = State::AfterCr;
  } else {
    state_ = state_ == State::FieldStart ? State::Quoted : State::Unquoted;
  }
  return stop + 1;
}

// Inside quotes, just after one, or after a CR.
std::size_t CsvCutter::scanByte(CsvPiece& piece, std::size_t i) {
  const char* text = piece.text.data();
  switch (state_) {
    case State::Quoted: {
      const std::size_t quote = quote_.in(text, i, piece.bytes);
      if (quote < piece.bytes) {
        state_ = State::QuoteInQuoted;
        return quote + 1;
      }
      return piece.bytes;
    }
    case State::QuoteInQuoted:
      switch (text[i]) {
        case '"':
          state_ = State::Quoted;  // a doubled quote
          break;
        case ',':
          state_ = State::FieldStart;
          break;
        case '\n':
          ++piece.count;
          endRecord(piece, i + 1);
          break;
        case '\r':
          state_ = State::AfterCr;
          break;
        default:
          state_ = State::Unquoted;  // text after the closing quote, read as it is
      }
      return i + 1;
    default:  // AfterCr
      ++piece.count;
      endRecord(piece, text[i] == '\n' ? i + 1 : i);
      return recordsEnd_;
  }
}

void CsvCutter::endRecord(CsvPiece& /*piece*/, std::size_t after) {
  recordsEnd_ = after;
  state_ = State::FieldStart;
}

// What is left after the last line end is the last record, unless reading failed in it:
// a record cut short by a read error is not handed on.
void CsvCutter::endInput(CsvPiece& piece) {
  if (!error_ && recordsEnd_ < piece.bytes) {
    ++piece.count;
    recordsEnd_ = piece.bytes;
    unended_ = true;
  }
}

bool CsvCutter::readMore(CsvPiece& piece) {
  if (piece.text.size() - piece.bytes < kReadBytes) {
    piece.text.resize(2 * piece.text.size());
  }
  const std::ptrdiff_t got = source_.readSome(piece.text.data() + piece.bytes, kReadBytes);
  if (got <= 0) {
    ended_ = true;
    if (got < 0) {
      error_ = source_.error();
    }
    return false;
  }
  piece.bytes += static_cast<std::size_t>(got);
  return true;
}

// The record begun is over the limits: the reader reads it to its end from the source, and
// what it read beyond it is where the next piece starts.
CsvCutter::Stop CsvCutter::readLongRecord(CsvPiece& piece,
                                          const std::function<bool()>& beforeRead) {
  PrefixedSource source(std::string_view(piece.text).substr(0, piece.bytes), source_);
  CsvReader reader(source, line_);
  if (beforeRead) {
    reader.beforeEachRead([&beforeRead] { beforeRead(); });
  }
  const bool read = reader.next(piece.record);
  piece.bytes = 0;
  carry_.assign(source.unread());
  carry_.insert(0, reader.buffered());
  bytesTaken_ += reader.bytesRead();
  piece.bytesRead = bytesTaken_;
  line_ = reader.line();
  ended_ = reader.ended();
  std::string().swap(piece.text);  // it grew with the record
  if (!read) {
    ended_ = true;
    error_ = reader.error();
    return Stop::End;
  }
  piece.readAlready = true;
  piece.count = 1;
  return Stop::Full;
}

// Ends the piece after its last whole record; the rest starts the next one.
void CsvCutter::cut(CsvPiece& piece) {
  carry_.assign(piece.text, recordsEnd_, piece.bytes - recordsEnd_);
  piece.bytes = recordsEnd_;
  bytesTaken_ += recordsEnd_;
  piece.bytesRead = bytesTaken_;
  line_ += quoteOrCr_ || unended_ ? linesIn(piece.records()) : piece.count;
}

}  // namespace tbeam
