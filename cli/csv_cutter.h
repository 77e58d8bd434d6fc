#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/byte_stream.h"
#include "cli/csv_reader.h"

// Cuts CSV into pieces of whole records without reading their fields, so that each piece's
// records can be read on another thread (a CsvReader over the piece's text) and come out
// as one reader over the whole input would give them. A line break inside quotes ends no
// record, and a piece never ends between a CR and its LF.
namespace tbeam {

struct CsvPiece {
  // The records, from text's start; the bytes after them are room for reading.
  std::string_view records() const { return std::string_view(text).substr(0, bytes); }
  // The memory the piece holds, in bytes.
  std::size_t footprint() const { return text.capacity() + record.footprint(); }

  std::string text;
  std::size_t bytes = 0;
  std::size_t count = 0;        // of records
  std::uint64_t firstLine = 0;  // the line its first record starts on
  std::uint64_t bytesRead = 0;  // of the input, after its last record
  // A record longer than any the reader keeps whole is read by the cutter itself, as the
  // reader gives it (with no fields, over the limit), so that it need not be held: it is
  // then the piece's one record, and the piece has no text.
  bool readAlready = false;
  CsvRecord record;
};

class CsvCutter {
 public:
  // A record of more bytes than this is over the reader's limits: each field gives at most
  // twice its bytes (doubled quotes) and three more (its quotes and comma).
  static constexpr std::size_t kLongestKeptRecord =
      2 * CsvReader::kMaxRecordBytes + 3 * CsvReader::kMaxFields + 2;

  enum class Stop {
    Full,   // at the bytes or the records asked for
    Asked,  // before a read, when beforeRead asked for the records so far (there may be none)
    End,    // at the input's end, or where reading failed (error())
  };

  // Goes on after the header that reader read.
  explicit CsvCutter(CsvReader& header);

  // Fills piece with the next records, until it holds at least bytes of them or records of
  // them, or the input ends. beforeRead is called before each read from the source, which
  // may wait for input; when it returns true, the piece ends there, with the records it
  // holds, if any.
  Stop fill(CsvPiece& piece, std::size_t bytes, std::size_t records,
            const std::function<bool()>& beforeRead);

  ByteSource& source() { return source_; }
  std::error_code error() const { return error_; }

 private:
  enum class State : unsigned char { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterCr };

  // Where a byte comes next; remembers its last answer, so that a rare byte is not looked
  // for again over the same text.
  class NextByte {
   public:
    explicit NextByte(char c) : c_(c) {}
    std::size_t in(const char* text, std::size_t from, std::size_t end);
    void forget() { from_ = to_ = 0, found_ = kNone; }

   private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    char c_;
    std::size_t from_ = 0, to_ = 0, found_ = kNone;
  };

  void start(CsvPiece& piece);
  void scan(CsvPiece& piece, std::size_t most);
  std::size_t scanPlain(CsvPiece& piece, std::size_t i, std::size_t most);
  std::size_t scanByte(CsvPiece& piece, std::size_t i);
  void endRecord(CsvPiece& piece, std::size_t after);
  void endInput(CsvPiece& piece);
  bool readMore(CsvPiece& piece);
  Stop readLongRecord(CsvPiece& piece, const std::function<bool()>& beforeRead);
  void cut(CsvPiece& piece);

  ByteSource& source_;
  std::string carry_;  // read after the last piece's records, the next piece's start
  std::uint64_t line_;
  std::uint64_t bytesTaken_;  // of the input, up to the last piece's end
  bool ended_;
  std::error_code error_;
  // The scan of the piece being filled.
  std::size_t scanned_ = 0;
  std::size_t recordsEnd_ = 0;  // after the piece's last whole record
  // Whether a quote or a CR was met, or the last record has no line end: if neither, the
  // piece's lines are its records.
  bool quoteOrCr_ = false, unended_ = false;
  State state_ = State::FieldStart;
  NextByte quote_{'"'}, cr_{'\r'};
};

}  // namespace tbeam
