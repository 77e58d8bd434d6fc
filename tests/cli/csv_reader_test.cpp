// The CSV reader: RFC 4180 fields and records, line numbers, and its faults, whatever
// pieces the input arrives in; and the wait for input on a descriptor.
#include "cli/csv_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/byte_stream.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

struct Read {
  std::uint64_t line;
  std::vector<std::string> fields;
  CsvProblem problem = CsvProblem::None;
  std::size_t problemField = 0;
  bool blankLine = false;
  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Read& r) {
  out << "{line " << r.line << ", problem " << static_cast<int>(r.problem) << " at "
      << r.problemField << (r.blankLine ? ", blank" : "") << ":";
  for (const std::string& f : r.fields) {
    out << " [" << f << "]";
  }
  return out << "}";
}

std::vector<Read> readAll(const std::string& text, std::size_t chunk) {
  StringSource source(text, chunk);
  CsvReader reader(source);
  CsvRecord record;
  std::vector<Read> records;
  while (reader.next(record)) {
    Read r{record.line, {}, record.problem, record.problemField, record.blankLine};
    for (std::size_t i = 0; i < record.fieldCount(); ++i) {
      r.fields.emplace_back(record.field(i));
    }
    records.push_back(r);
  }
  EXPECT_FALSE(reader.error());
  EXPECT_EQ(reader.bytesRead(), text.size());
  return records;
}

struct CsvRow {
  const char* name;
  std::string text;
  std::vector<Read> records;
};

class CsvReaderTest : public testing::TestWithParam<CsvRow> {};

// Every piece size, down to one byte, so a quote, a CR LF or the byte order mark can be
// cut anywhere.
TEST_P(CsvReaderTest, ReadsTheSameRecordsInPiecesOfAnySize) {
  for (const std::size_t chunk : {1, 2, 3, 5, 64, 65536}) {
    EXPECT_EQ(readAll(GetParam().text, chunk), GetParam().records) << "pieces of " << chunk;
  }
}

using P = CsvProblem;

INSTANTIATE_TEST_SUITE_P(
    Inputs, CsvReaderTest,
    testing::Values(
        CsvRow{"LineFeeds", "a,b\n1,2\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        CsvRow{"CarriageReturnLineFeeds", "a,b\r\n1,2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        CsvRow{"CarriageReturnsAlone", "a,b\r1,2\r", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        CsvRow{"NoLineEndAtTheEnd", "a,b\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        CsvRow{"EmptyFieldsKept", ",a,,\n", {{1, {"", "a", "", ""}}}},
        CsvRow{"QuotedComma", "\"B,1\",2\n", {{1, {"B,1", "2"}}}},
        CsvRow{"DoubledQuote", "\"say \"\"hi\"\"\",2\n", {{1, {"say \"hi\"", "2"}}}},
        CsvRow{"QuotedEmpty", "\"\",1\n", {{1, {"", "1"}}}},
        CsvRow{"QuotedLineBreaksKeptAndCounted",
               "\"one\ntwo\r\nthree\",x\nnext\n",
               {{1, {"one\ntwo\r\nthree", "x"}}, {4, {"next"}}}},
        CsvRow{"QuoteInsideAnUnquotedFieldIsText", "12\" beam,1\n", {{1, {"12\" beam", "1"}}}},
        CsvRow{"ByteOrderMarkSkipped",
               "\xEF\xBB\xBF"
               "bf,hf\n1,2\n",
               {{1, {"bf", "hf"}}, {2, {"1", "2"}}}},
        CsvRow{"ByteOrderMarkOnlyAtTheStart",
               "a\n\xEF\xBB\xBF"
               "b\n",
               {{1, {"a"}},
                {2,
                 {"\xEF\xBB\xBF"
                  "b"}}}},
        CsvRow{"ShortTextIsNoByteOrderMark", "\xEF\xBB", {{1, {"\xEF\xBB"}}}},
        CsvRow{"BlankLineHasNoFields",
               "a\n\nb\n",
               {{1, {"a"}}, {2, {}, P::None, 0, true}, {3, {"b"}}}},
        CsvRow{"BlankCarriageReturnLineFeed",
               "a\r\n\r\nb\r\n",
               {{1, {"a"}}, {2, {}, P::None, 0, true}, {3, {"b"}}}},
        CsvRow{"UnclosedQuoteAtTheEnd",
               "a,\"open\nstill open",
               {{1, {"a", "open\nstill open"}, P::UnclosedQuote, 1}}},
        CsvRow{"TextAfterTheClosingQuote",
               "x,\"12\"3,y\nnext\n",
               {{1, {"x", "123", "y"}, P::TextAfterQuote, 1}, {2, {"next"}}}},
        CsvRow{"NothingAtAll", "", {}}),
    test::RowName{});

TEST(CsvReader, ARecordTooLongIsReadToItsEndWithoutItsFields) {
  const std::string longField(CsvReader::kMaxRecordBytes + 10, 'x');
  const std::string text = "a,b\n" + longField + ",\"" + longField + "\"\nc,d\n";
  const std::vector<Read> records = readAll(text, 65536);
  ASSERT_EQ(records.size(), 3U);
  EXPECT_EQ(records[1], (Read{2, {}, P::TooLong, 0}));
  EXPECT_EQ(records[2], (Read{3, {"c", "d"}}));
}

TEST(CsvReader, AQuotedRecordTooLongEndsAtItsClosingQuote) {
  const std::string text = "\"" + std::string(CsvReader::kMaxRecordBytes, 'q') + "\n,\"\nnext\n";
  const std::vector<Read> records = readAll(text, 4096);
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0].problem, P::TooLong);
  EXPECT_EQ(records[1], (Read{3, {"next"}}));
}

struct LimitRow {
  const char* name;
  std::string record;  // without its line end
  CsvProblem problem;
  std::size_t fields;  // when it is read
};

class CsvReaderLimitTest : public testing::TestWithParam<LimitRow> {};

// At each limit and one beyond it, in any pieces: the record is read whole or cut, and
// the next record is read as if nothing had happened.
TEST_P(CsvReaderLimitTest, TakesARecordUpToItsLimitsAndNothingBeyond) {
  const LimitRow& row = GetParam();
  for (const std::size_t chunk : {4093, 65536}) {
    const std::vector<Read> records = readAll(row.record + "\nnext,1\n", chunk);
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].problem, row.problem) << "pieces of " << chunk;
    EXPECT_EQ(records[0].fields.size(), row.fields);
    EXPECT_EQ(records[1], (Read{2, {"next", "1"}}));
  }
}

const std::size_t kBytes = CsvReader::kMaxRecordBytes;
const std::size_t kFields = CsvReader::kMaxFields;

INSTANTIATE_TEST_SUITE_P(
    Records, CsvReaderLimitTest,
    testing::Values(
        LimitRow{"UnquotedOfExactlyTheLongest", std::string(kBytes, 'x'), P::None, 1},
        LimitRow{"UnquotedOneByteLonger", std::string(kBytes + 1, 'x'), P::TooLong, 0},
        LimitRow{"QuotedOfExactlyTheLongest", "\"" + std::string(kBytes, 'q') + "\"", P::None, 1},
        LimitRow{"QuotedOneByteLonger", "\"" + std::string(kBytes + 1, 'q') + "\"", P::TooLong, 0},
        LimitRow{"FieldsBeforeALongLastOne", "1,2," + std::string(kBytes + 1, 'x'), P::TooLong, 0},
        LimitRow{"FieldsOfExactlyTheLongest", "1,2," + std::string(kBytes - 2, 'x'), P::None, 3},
        LimitRow{"TheMostFields", std::string(kFields - 1, ','), P::None, kFields},
        LimitRow{"OneFieldMore", std::string(kFields, ','), P::TooManyFields, 0},
        LimitRow{"ALineOfCommas", std::string(20 * kFields, ','), P::TooManyFields, 0}),
    test::RowName{});

// A record cut at a limit keeps no memory of its size for the records after it.
TEST(CsvReader, ARecordCutShortLetsItsMemoryGo) {
  const std::string text = std::string(4 * CsvReader::kMaxFields, ',') + "\nnext\n";
  StringSource source(text);
  CsvReader reader(source);
  CsvRecord record;
  ASSERT_TRUE(reader.next(record));
  EXPECT_EQ(record.problem, P::TooManyFields);
  EXPECT_LT(record.footprint(), 4096U);
  ASSERT_TRUE(reader.next(record));
  EXPECT_EQ(record.field(0), "next");
}

// Counts what was asked of it, so a test can tell how far the reader read.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::string text, std::size_t piece = 65536)
      : text_(std::move(text)), piece_(piece) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    ++reads;
    if (ended) {
      ++readsAfterTheEnd;
    }
    const std::size_t count = std::min({size, piece_, text_.size() - given});
    text_.copy(buffer, count, given);
    given += count;
    ended = count == 0;
    return static_cast<std::ptrdiff_t>(count);
  }
  int reads = 0, readsAfterTheEnd = 0;
  std::size_t given = 0;
  bool ended = false;

 private:
  std::string text_;
  std::size_t piece_;
};

// Stopping at a limit keeps the whole fields before it and reads no further than the
// limit: an endless header costs no more than the limit.
TEST(CsvReader, StoppingAtALimitKeepsTheFieldsBeforeItAndReadsNoFurther) {
  struct Case {
    std::string text;
    CsvProblem problem;
    std::size_t fields;
  };
  for (const Case& c : {Case{"a,b," + std::string(4 * kBytes, 'x'), P::TooLong, 2},
                        Case{std::string(4 * kFields, ','), P::TooManyFields, kFields},
                        Case{"\"" + std::string(4 * kBytes, '\0'), P::TooLong, 0}}) {
    CountingSource source(c.text);
    CsvReader reader(source);
    CsvRecord record;
    ASSERT_TRUE(reader.next(record, CsvReader::AtLimit::Stop));
    EXPECT_EQ(record.problem, c.problem);
    ASSERT_EQ(record.fieldCount(), c.fields);
    EXPECT_EQ(record.fieldCount() > 0 ? record.field(0) : "", c.fields == 2 ? "a" : "");
    EXPECT_LE(source.given, 2 * kBytes);
  }
}

TEST(CsvReader, NeverAsksASourceAgainOnceItHasEnded) {
  for (const std::string& text : {std::string(), std::string("\xEF\xBB"), std::string("a,b"),
                                  std::string("a\n\"open"), std::string("a\nb\n")}) {
    for (const std::size_t piece : {1, 65536}) {
      CountingSource source(text, piece);
      CsvReader reader(source);
      CsvRecord record;
      while (reader.next(record)) {
      }
      EXPECT_FALSE(reader.next(record));
      EXPECT_FALSE(reader.next(record));
      EXPECT_EQ(source.readsAfterTheEnd, 0) << "\"" << text << "\" in pieces of " << piece;
    }
  }
}

// The call before each read, where the batch decides whether to hand on what it has.
TEST(CsvReader, CallsAheadOfEveryReadAfterTheFirst) {
  CountingSource source("a,b\n1,2\n3,4\n", 4);
  CsvReader reader(source);
  int calls = 0;
  reader.beforeEachRead([&] { ++calls; });
  CsvRecord record;
  while (reader.next(record)) {
  }
  // The first read gathers the byte order mark, if any, without a call; one call for
  // each read after it, the last one the read that found the end.
  EXPECT_EQ(calls, source.reads - 1);
  EXPECT_GT(calls, 2);
}

// Fails with EIO after its text, as a disk might.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::string text) : text_(std::move(text)) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    if (done_) {
      return -1;
    }
    done_ = true;
    const std::size_t count = std::min(size, text_.size());
    text_.copy(buffer, count);
    return static_cast<std::ptrdiff_t>(count);
  }
  std::error_code error() const override { return std::make_error_code(std::errc::io_error); }

 private:
  std::string text_;
  bool done_ = false;
};

TEST(CsvReader, AReadErrorOnTheFirstReadIsAnErrorNotAnEmptyInput) {
  class FailsAtOnce final : public ByteSource {
   public:
    std::ptrdiff_t readSome(char*, std::size_t) override { return -1; }
    std::error_code error() const override {
      return std::make_error_code(std::errc::is_a_directory);
    }
  } source;
  CsvReader reader(source);
  CsvRecord record;
  EXPECT_FALSE(reader.next(record));
  EXPECT_EQ(reader.error(), std::make_error_code(std::errc::is_a_directory));
}

TEST(CsvReader, AReadErrorEndsTheRecordsAndIsKept) {
  FailingSource source("a,b\n1,2\npartial,re");
  CsvReader reader(source);
  CsvRecord record;
  ASSERT_TRUE(reader.next(record));
  ASSERT_TRUE(reader.next(record));
  EXPECT_FALSE(reader.next(record));  // the record cut short is not handed out
  EXPECT_EQ(reader.error(), std::make_error_code(std::errc::io_error));
}

// --- Waiting on a descriptor

// A pipe, both ends closed at the end of the test.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    for (const int fd : ends) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }
  void closeWriteEnd() {
    ::close(ends[1]);
    ends[1] = -1;
  }
};

using WaitClock = std::chrono::steady_clock;

TEST(FdSourceWaiting, ReturnsAtOnceWithInputThoughErrnoHeldEintrBefore) {
  Pipe pipe;
  ASSERT_EQ(::write(pipe.ends[1], "x", 1), 1);
  FdSource source(pipe.ends[0]);
  errno = EINTR;  // left by some earlier call: the wait must not take it for its own
  const WaitClock::time_point start = WaitClock::now();
  EXPECT_TRUE(source.waitForInput(std::chrono::milliseconds(2000)));
  EXPECT_LT(WaitClock::now() - start, std::chrono::milliseconds(1000));
}

TEST(FdSourceWaiting, ReturnsAtOnceAtTheEndOfInput) {
  Pipe pipe;
  pipe.closeWriteEnd();
  FdSource source(pipe.ends[0]);
  EXPECT_TRUE(source.waitForInput(std::chrono::milliseconds(2000)));
}

// poll() sleeps at least as long as it is asked to, so the lower bound is never flaky.
TEST(FdSourceWaiting, WithoutInputWaitsItsTimeAndSaysSo) {
  Pipe pipe;
  FdSource source(pipe.ends[0]);
  const WaitClock::time_point start = WaitClock::now();
  EXPECT_FALSE(source.waitForInput(std::chrono::milliseconds(60)));
  EXPECT_GE(WaitClock::now() - start, std::chrono::milliseconds(60));
}

}  // namespace
}  // namespace tbeam
