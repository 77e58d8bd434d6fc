// The CSV cutter: pieces that end where records end, read on their own as one reader
// reads the whole input, whatever pieces the input arrives in.
#include "cli/csv_cutter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/byte_stream.h"
#include "cli/csv_reader.h"
#include "tests/cli/failing_source.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

// Cuts a text into pieces with the cutter, reads each piece with a fresh CsvReader, and expects
// the records one reader gives for the whole text. Both paths leave out the header record and turn
// each record into a Read through readOf(), so the two lists compare directly. cutAll() does the
// cutting: it reads the header, hands that reader to the cutter, and calls fill() until it reports
// the end. A table fixes exact cuts for small inputs, seeded random texts are checked against
// readWhole(), and further tests call for limits, a read error and stops on request.
struct Read {
  std::uint64_t line;
  std::vector<std::string> fields;
  CsvProblem problem = CsvProblem::None;
  bool blankLine = false;
  // Line numbers and problems count as well as the text, so a piece numbered from the wrong line
  // fails even when its fields are right.
  bool operator==(const Read&) const = default;
};

// GoogleTest prints a Read through this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Read& r) {
  out << "{line " << r.line << ", problem " << static_cast<int>(r.problem)
      << (r.blankLine ? ", blank" : "") << ":";
  for (const std::string& f : r.fields) {
    out << " [" << f << "]";
  }
  return out << "}";
}

Read readOf(const CsvRecord& record) {
  Read r{record.line, {}, record.problem, record.blankLine};
  // The fields are copied into strings of their own, because callers fill the same record again on
  // the next read.
  for (std::size_t i = 0; i < record.fieldCount(); ++i) {
    r.fields.emplace_back(record.field(i));
  }
  return r;
}

// Every record after the first, as one reader gives them.
std::vector<Read> readWhole(const std::string& text) {
  StringSource source(text);
  CsvReader reader(source);
  CsvRecord record;
  std::vector<Read> records;
  reader.next(record);
  while (reader.next(record)) {
    records.push_back(readOf(record));
  }
  return records;
}

struct Cut {
  std::vector<Read> records;
  std::vector<std::string> pieces;  // their text, or "(read)" for a record read already
  // Runs parallel to pieces: one entry for each piece that held a record.
  std::vector<std::uint64_t> firstLines;
  std::error_code error;
};

// Every record after the first, each piece read on its own.
Cut cutAll(ByteSource& source, std::size_t bytes, std::size_t records) {
  CsvReader header(source);
  CsvRecord record;
  // The header has to be read before the cutter takes over. By then the reader may have taken in
  // bytes beyond the header, even the whole text, so the cutter goes on from the reader and not
  // from the source.
  header.next(record);
  CsvCutter cutter(header);
  CsvPiece piece;
  Cut cut;
  for (;;) {
    // The empty condition never asks for an early stop. A read error has to come back as End too,
    // since nothing else leaves this loop.
    const CsvCutter::Stop stop = cutter.fill(piece, bytes, records, {});
    // The piece is taken before the stop is looked at, as End can come together with the last
    // records. It can also come with none, as when nothing follows the header.
    if (piece.count > 0) {
      // A long piece by its size alone, so that a failure stays readable.
      cut.pieces.push_back(piece.readAlready             ? "(read)"
                           : piece.records().size() > 64 ? std::to_string(piece.bytes) + " bytes"
                                                         : std::string(piece.records()));
      cut.firstLines.push_back(piece.firstLine);
      std::size_t count = 0;
      if (piece.readAlready) {
        cut.records.push_back(readOf(piece.record));
        count = 1;
      } else {
        // The new reader counts on from the piece's first line, so its records carry the line
        // numbers they have in the whole input.
        CsvReader reader(piece.records(), piece.firstLine);
        while (reader.next(record)) {
          cut.records.push_back(readOf(record));
          ++count;
        }
      }
      EXPECT_EQ(count, piece.count) << piece.records();
      EXPECT_LE(count, records);
    }
    if (stop == CsvCutter::Stop::End) {
      break;
    }
  }
  cut.error = cutter.error();
  return cut;
}

// Two sizes are at work here: sourcePieces is how many bytes a read hands over at most, while
// bytes and records limit the pieces that are cut.
Cut cutAll(const std::string& text, std::size_t sourcePieces, std::size_t bytes,
           std::size_t records) {
  StringSource source(text, sourcePieces);
  return cutAll(source, bytes, records);
}

struct PieceRow {
  const char* name;
  std::string records;  // after the header "h\n"
  std::vector<std::string> pieces;
  std::vector<std::uint64_t> firstLines;
};

class CsvCutterPieceTest : public testing::TestWithParam<PieceRow> {};

// A record to a piece, the input in pieces of one byte and of all of it.
TEST_P(CsvCutterPieceTest, EndsAPieceWhereARecordEndsAndNowhereElse) {
  for (const std::size_t sourcePieces : {1, 65536}) {
    const Cut cut = cutAll("h\n" + GetParam().records, sourcePieces, 1, 1);
    EXPECT_EQ(cut.pieces, GetParam().pieces) << "source pieces of " << sourcePieces;
    EXPECT_EQ(cut.firstLines, GetParam().firstLines) << "source pieces of " << sourcePieces;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, CsvCutterPieceTest,
    testing::Values(
        PieceRow{"LineFeeds", "a\nb\n", {"a\n", "b\n"}, {2, 3}},
        PieceRow{"CarriageReturnLineFeedsKeptTogether", "a\r\nb\r\n", {"a\r\n", "b\r\n"}, {2, 3}},
        PieceRow{"CarriageReturnsAlone", "a\rb\r\rc", {"a\r", "b\r", "\r", "c"}, {2, 3, 4, 5}},
        PieceRow{"LineBreaksInQuotesEndNoRecord",
                 "\"x\ny\r\nz\rw\",1\nnext\n",
                 {"\"x\ny\r\nz\rw\",1\n", "next\n"},
                 {2, 6}},
        PieceRow{
            "DoubledQuotesStayInside", "\"a\"\"\nb\",1\nc\n", {"\"a\"\"\nb\",1\n", "c\n"}, {2, 4}},
        PieceRow{"AQuoteInsideAnUnquotedFieldOpensNothing",
                 "12\" beam,1\n\"q\n\"\n",
                 {"12\" beam,1\n", "\"q\n\"\n"},
                 {2, 3}},
        PieceRow{"TextAfterAClosingQuoteIsReadAsItIs",
                 "\"12\"3\"4,y\nnext\n",
                 {"\"12\"3\"4,y\n", "next\n"},
                 {2, 3}},
        PieceRow{"BlankLines", "\n\r\n\n", {"\n", "\r\n", "\n"}, {2, 3, 4}},
        PieceRow{"NoLineEndAtTheEnd", "a\nb", {"a\n", "b"}, {2, 3}},
        PieceRow{
            "UnclosedQuoteRunsToTheEnd", "a\n\"open\nstill\n", {"a\n", "\"open\nstill\n"}, {2, 3}},
        PieceRow{"NothingAfterTheHeader", "", {}, {}}),
    test::RowName{});

// Fragments that cut badly: quotes, doubled quotes, line breaks of each kind inside and
// outside them, blank lines, text after a closing quote.
std::string hostileText(unsigned seed, int records) {
  // Fragments are joined without a separator, so neighbouring quotes form new combinations. A byte
  // order mark can also land at the start of a piece, where it must stay text, as it does for one
  // reader past the start of its input.
  static const char* const kFragments[] = {
      "a",          "12.5",     ",",      ",",    "\"q,q\"", "\"x\"\"y\"", "\"l\nm\"",
      "\"c\r\nd\"", "\"r\rs\"", "\"t\"u", "v\"w", "\"\"",    " ",          "\xEF\xBB\xBF"};
  static const char* const kEnds[] = {"\n", "\n", "\r\n", "\r", "\n\n", "\r\n\r\n"};
  // The standard fixes the output of mt19937, and a plain remainder picks from it, so a seed named
  // in a failure gives the same text everywhere.
  std::mt19937 random(seed);
  std::string text = "h,i\n";
  for (int r = 0; r < records; ++r) {
    // No fragments at all leaves just the line end. After a lone CR, an LF joins it into one
    // break, so the number of records read need not equal the number asked for.
    for (unsigned f = random() % 6; f > 0; --f) {
      text += kFragments[random() % std::size(kFragments)];
    }
    text += kEnds[random() % std::size(kEnds)];
  }
  if (random() % 2 == 0) {
    text += "\"unclosed,\n";
  }
  return text;
}

TEST(CsvCutter, PiecesReadOnTheirOwnGiveTheRecordsOfOneReader) {
  struct Limits {
    std::size_t bytes, records;
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::string text = hostileText(seed, 300);
    const std::vector<Read> whole = readWhole(text);
    for (const std::size_t sourcePieces : {1, 2, 3, 7, 64, 65536}) {
      for (const Limits limits :
           {Limits{1, 1}, Limits{1, 3}, Limits{64, 1000}, Limits{1 << 16, 1024}}) {
        EXPECT_EQ(cutAll(text, sourcePieces, limits.bytes, limits.records).records, whole)
            << "seed " << seed << ", source pieces of " << sourcePieces << ", pieces of "
            << limits.bytes << " bytes or " << limits.records << " records";
      }
    }
  }
}

TEST(CsvCutter, APieceHoldsAtMostTheRecordsAskedForEvenOfBlankLines) {
  const Cut cut = cutAll("h\n" + std::string(5000, '\n'), 65536, 1 << 16, 1024);
  EXPECT_EQ(cut.pieces, (std::vector<std::string>{"1024 bytes", "1024 bytes", "1024 bytes",
                                                  "1024 bytes", "904 bytes"}));
  EXPECT_EQ(cut.firstLines, (std::vector<std::uint64_t>{2, 1026, 2050, 3074, 4098}));
}

// Beyond the longest record the reader keeps, the record is not held: the cutter reads it,
// to its end and without its fields, and the records after it go on as before.
TEST(CsvCutter, ARecordBeyondTheLongestKeptIsReadToItsEndWithoutItsFields) {
  const std::string longRecord =
      "\"" + std::string(2 * CsvCutter::kLongestKeptRecord, 'q') + "\n\",x";
  const std::string text = "h\na,b\n" + longRecord + "\nnext\n";
  for (const std::size_t sourcePieces : {4096, 65536}) {
    const Cut cut = cutAll(text, sourcePieces, 1 << 16, 1024);
    EXPECT_EQ(cut.pieces, (std::vector<std::string>{"a,b\n", "(read)", "next\n"}));
    ASSERT_EQ(cut.records.size(), 3U);
    EXPECT_EQ(cut.records[1], (Read{3, {}, CsvProblem::TooLong}));
    EXPECT_EQ(cut.records[2], (Read{5, {"next"}}));
    EXPECT_TRUE(cut.records == readWhole(text));
  }
}

using test::FailingSource;

// "r1" is complete and is kept. "r2,cut sh" must not pass for a last record without a line end,
// which is how it would look at a true end of input.
TEST(CsvCutter, AReadErrorKeepsTheRecordsBeforeItAndDropsTheOneItCutShort) {
  FailingSource source("h\nr1\nr2,cut sh");
  const Cut cut = cutAll(source, 1 << 16, 1024);
  EXPECT_EQ(cut.pieces, (std::vector<std::string>{"r1\n"}));
  EXPECT_EQ(cut.error, std::make_error_code(std::errc::io_error));
}

TEST(CsvCutter, EndsAPieceBeforeAReadWhenAskedWithTheRecordsItHolds) {
  StringSource source("h\na\nb\nc", 2);
  CsvReader header(source);
  CsvRecord record;
  header.next(record);
  CsvCutter cutter(header);
  CsvPiece piece;
  const auto withARecord = [&] { return piece.count > 0; };
  EXPECT_EQ(cutter.fill(piece, 1 << 16, 1024, withARecord), CsvCutter::Stop::Asked);
  EXPECT_EQ(piece.records(), "a\n");
  EXPECT_EQ(cutter.fill(piece, 1 << 16, 1024, [] { return true; }), CsvCutter::Stop::Asked);
  EXPECT_EQ(piece.count, 0U);
  EXPECT_EQ(cutter.fill(piece, 1 << 16, 1024, withARecord), CsvCutter::Stop::Asked);
  EXPECT_EQ(piece.records(), "b\n");
  EXPECT_EQ(piece.firstLine, 3U);
  // "c" has no line end, so it does not count as a record until the input ends. The condition
  // stays false before that read, and End arrives with the piece.
  EXPECT_EQ(cutter.fill(piece, 1 << 16, 1024, withARecord), CsvCutter::Stop::End);
  EXPECT_EQ(piece.records(), "c");
}

}  // namespace
}  // namespace tbeam
