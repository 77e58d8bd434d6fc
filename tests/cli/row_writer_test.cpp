// The output writers: JSON strings (every branch of the UTF-8 check, every escape), the
// fixed output buffer at and beyond its size, the descriptor sink, and the column names and keys.
#include "cli/row_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <system_error>
#include <vector>

#include "cli/byte_stream.h"
#include "tests/support/row_name.h"
#include "text/number_text.h"

namespace tbeam {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string jsonOf(std::string_view text) {
  StringSink sink;
  OutputBuffer out(sink);
  putJsonString(out, text);
  out.flush();
  return sink.text();
}

// n replacement characters
std::string replaced(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += kReplacement;
  }
  return text;
}

struct JsonRow {
  const char* name;
  std::string bytes;
  std::string json;  // between the quotes
};

class JsonStringTest : public testing::TestWithParam<JsonRow> {};

TEST_P(JsonStringTest, IsValidJsonAndUtf8WithWhatWasReadableKept) {
  EXPECT_EQ(jsonOf(GetParam().bytes), "\"" + GetParam().json + "\"");
}

using namespace std::string_literals;

// Each well-formed sequence at the edges of its range, and each way a sequence can be
// ill-formed (Unicode 15, Table 3-7): a bad lead, an overlong form, a surrogate, a code
// point beyond U+10FFFF, a second or later byte out of range, a sequence cut short.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringTest,
    testing::Values(JsonRow{"Empty", "", ""}, JsonRow{"PlainTextAsItIs", "beam B-1", "beam B-1"},
                    JsonRow{"SpaceTildeAndDeleteAsTheyAre", " ~\x7F", " ~\x7F"},
                    JsonRow{"QuoteAndBackslashEscaped", "a\"b\\c", "a\\\"b\\\\c"},
                    JsonRow{"LineFeedReturnAndTabByName", "\n\r\t", "\\n\\r\\t"},
                    JsonRow{"NulAsAUnicodeEscape", "a\0b"s, "a\\u0000b"},
                    JsonRow{"OneAsAUnicodeEscape", "\x01", "\\u0001"},
                    JsonRow{"UnitSeparatorNeverRaw",
                            "a\x1F"
                            "b",
                            "a\\u001fb"},
                    JsonRow{"BackspaceAndFormFeedAsUnicodeEscapes", "\b\f", "\\u0008\\u000c"},
                    JsonRow{"EscapesBetweenRunsOfPlainText",
                            "ab\x01"
                            "cd\"ef\x1F",
                            "ab\\u0001cd\\\"ef\\u001f"},
                    JsonRow{"TwoBytesLowest", "\xC2\x80", "\xC2\x80"},
                    JsonRow{"TwoBytesHighest", "\xDF\xBF", "\xDF\xBF"},
                    JsonRow{"TwoBytesInsideText", "caf\xC3\xA9!", "caf\xC3\xA9!"},
                    JsonRow{"OverlongTwoByteLeads", "\xC0\xAF\xC1\xBF", replaced(4)},
                    JsonRow{"TwoBytesCutShortAtTheEnd", "x\xC3", "x" + replaced(1)},
                    JsonRow{"TwoBytesWithoutTheirContinuation",
                            "\xC3"
                            "A",
                            replaced(1) + "A"},
                    JsonRow{"ThreeBytesLowest", "\xE0\xA0\x80", "\xE0\xA0\x80"},
                    JsonRow{"ThreeBytesOverlong", "\xE0\x9F\xBF", replaced(3)},
                    JsonRow{"LastBeforeTheSurrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
                    JsonRow{"LoneSurrogate", "\xED\xA0\x80", replaced(3)},
                    JsonRow{"HighestSurrogate", "\xED\xBF\xBF", replaced(3)},
                    JsonRow{"FirstAfterTheSurrogates", "\xEE\x80\x80", "\xEE\x80\x80"},
                    JsonRow{"ThreeBytesHighest", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
                    JsonRow{"SecondByteAboveTheContinuations", "\xE1\xC0\x80", replaced(3)},
                    JsonRow{"ThirdByteAboveTheContinuations", "\xE1\x80\xC0", replaced(3)},
                    JsonRow{"ThirdByteBelowTheContinuations",
                            "\xE2\x82"
                            "A",
                            replaced(2) + "A"},
                    JsonRow{"ThreeBytesCutShortAtTheEnd", "\xE2\x82", replaced(2)},
                    JsonRow{"FourBytesLowest", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
                    JsonRow{"FourBytesOverlong", "\xF0\x8F\xBF\xBF", replaced(4)},
                    JsonRow{"Emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    JsonRow{"HighestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                    JsonRow{"BeyondTheHighestCodePoint", "\xF4\x90\x80\x80", replaced(4)},
                    JsonRow{"LeadsThatStartNoSequence", "\xF5\xFF", replaced(2)},
                    JsonRow{"LeadBeyondTheHighestWithContinuations", "\xF5\x80\x80\x80",
                            replaced(4)},
                    JsonRow{"FourthByteBelowTheContinuations",
                            "\xF0\x9F\x98"
                            "A",
                            replaced(3) + "A"},
                    JsonRow{"FourBytesCutShortAtTheEnd", "\xF0\x9F\x98", replaced(3)},
                    JsonRow{"ContinuationBytesAlone", "\x80\xBF", replaced(2)},
                    JsonRow{"ContinuationByteAfterPlainText",
                            "ab\x80"
                            "c",
                            "ab" + replaced(1) + "c"},
                    JsonRow{"SpacesInsideAndAroundPlainText", " a b ", " a b "}),
    test::RowName{});

// A CSV row of one pass-through cell before the thirty fixed ones, all of them empty.
std::string csvRowOf(const Cell& cell) {
  StringSink sink;
  OutputBuffer out(sink);
  OutputColumns columns;
  columns.addPassThrough("mark");
  RowWriter writer(out, OutputFormat::Csv, false, columns);
  writer.startRow();
  writer.passThrough(cell);
  writer.finishRow(InputCells{}, ResultCells{});
  out.flush();
  return sink.text();
}

struct CsvFieldRow {
  const char* name;
  std::string text;
  std::string field;  // as RFC 4180 writes it
};

class CsvFieldTest : public testing::TestWithParam<CsvFieldRow> {};

TEST_P(CsvFieldTest, IsQuotedExactlyWhenItHoldsACommaAQuoteOrALineBreak) {
  const std::string rest = std::string(kInputCount + kResultColumnCount, ',') + "\n";
  EXPECT_EQ(csvRowOf(Cell::textOf(GetParam().text)), GetParam().field + rest);
  EXPECT_EQ(csvRowOf(Cell::unreadable(GetParam().text)), GetParam().field + rest);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFieldTest,
    testing::Values(CsvFieldRow{"EmptyAsNothing", "", ""}, CsvFieldRow{"PlainAsItIs", "B-1", "B-1"},
                    CsvFieldRow{"SpacesTabsAndBackslashesAsTheyAre", " a\tb\\ ", " a\tb\\ "},
                    CsvFieldRow{"CommaQuoted", "a,b", "\"a,b\""},
                    CsvFieldRow{"QuoteAloneQuotedAndDoubled", "\"", "\"\"\"\""},
                    CsvFieldRow{"QuotesInsideDoubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
                    CsvFieldRow{"QuoteAtTheEndDoubled", "5\"", "\"5\"\"\""},
                    CsvFieldRow{"ReturnAloneQuoted", "a\rb", "\"a\rb\""},
                    CsvFieldRow{"LineFeedAloneQuoted", "a\nb", "\"a\nb\""}),
    test::RowName{});

// The start of a JSON row of one pass-through cell, up to the first fixed column's key.
std::string jsonCellOf(const Cell& cell) {
  StringSink sink;
  OutputBuffer out(sink);
  OutputColumns columns;
  columns.addPassThrough("m");
  RowWriter writer(out, OutputFormat::JsonLines, false, columns);
  writer.startRow();
  writer.passThrough(cell);
  writer.finishRow(InputCells{}, ResultCells{});
  out.flush();
  const std::string& row = sink.text();
  const std::size_t start = std::string_view("{\"m\":").size();
  return row.rfind("{\"m\":", 0) == 0 ? row.substr(start, row.find(",\"bf\":") - start) : row;
}

struct CellRow {
  const char* name;
  Cell cell;
  std::string csv, json;
};

class CellTest : public testing::TestWithParam<CellRow> {};

TEST_P(CellTest, IsWrittenAsItsKindInCsvAndInJson) {
  const std::string rest = std::string(kInputCount + kResultColumnCount, ',') + "\n";
  EXPECT_EQ(csvRowOf(GetParam().cell), GetParam().csv + rest);
  EXPECT_EQ(jsonCellOf(GetParam().cell), GetParam().json);
}

// JSON has no infinities nor NaN: a number that is not finite is null there.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CellTest,
    testing::Values(CellRow{"Number", Cell::of(-1.5), "-1.5", "-1.5"},
                    CellRow{"InfinityIsNullInJson", Cell::of(INFINITY), "inf", "null"},
                    CellRow{"NegativeInfinityIsNullInJson", Cell::of(-INFINITY), "-inf", "null"},
                    CellRow{"NotANumberIsNullInJson", Cell::of(NAN), "nan", "null"},
                    CellRow{"Count", Cell::count(-3), "-3", "-3"},
                    CellRow{"True", Cell::flag(true), "true", "true"},
                    CellRow{"False", Cell::flag(false), "false", "false"},
                    CellRow{"Text", Cell::textOf("a\"b"), "\"a\"\"b\"", "\"a\\\"b\""},
                    CellRow{"UnreadableIsItsTextInCsvAndNullInJson", Cell::unreadable("27,5"),
                            "\"27,5\"", "null"},
                    CellRow{"AbsentIsEmptyInCsvAndNullInJson", Cell::absent(), "", "null"}),
    test::RowName{});

// writeRow() is the same row as startRow(), passThrough() and finishRow(), in both formats,
// row after row.
TEST(RowWriter, WritesARowAtOnceAsItWritesItACellAtATime) {
  const Cell marks[] = {Cell::textOf("B,1"), Cell::count(2)};
  InputCells inputs{};
  inputs[0] = Cell::of(400);
  ResultCells results{};
  results[0] = Cell::textOf("ok");
  OutputColumns columns;
  columns.addPassThrough("mark");
  columns.addPassThrough("n");
  for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::JsonLines}) {
    StringSink atOnce, cellByCell;
    OutputBuffer once(atOnce), byCell(cellByCell);
    RowWriter atOnceWriter(once, format, true, columns);
    RowWriter writer(byCell, format, true, columns);
    for (int row = 0; row < 2; ++row) {  // the second starts afresh
      atOnceWriter.writeRow(marks, inputs, results);
      writer.startRow();
      writer.passThrough(marks[0]);
      writer.passThrough(marks[1]);
      writer.finishRow(inputs, results);
    }
    once.flush();
    byCell.flush();
    EXPECT_EQ(atOnce.text(), cellByCell.text());
    const std::string start =
        format == OutputFormat::Csv ? "\"B,1\",2,400,,,," : "{\"mark\":\"B,1\",\"n\":2,\"bf\":400,";
    EXPECT_EQ(atOnce.text().rfind(start, 0), 0U) << atOnce.text();
    EXPECT_EQ(atOnce.text().substr(atOnce.text().size() - 2), "\r\n");
  }
}

// Takes limit bytes, then fails as a full disk does; counts what it was given.
class FullSink final : public ByteSink {
 public:
  explicit FullSink(std::size_t limit) : limit_(limit) {}
  bool writeAll(std::string_view text) override {
    ++writes;
    if (text_.size() + text.size() > limit_) {
      return false;
    }
    text_.append(text);
    return true;
  }
  std::error_code error() const override {
    return std::make_error_code(std::errc::no_space_on_device);
  }
  const std::string& text() const { return text_; }
  int writes = 0;

 private:
  std::size_t limit_;
  std::string text_;
};

TEST(OutputBuffer, WritesATextLongerThanItselfWholeAndInItsPlace) {
  for (const std::size_t size : {65535U, 65536U, 70000U, 200000U}) {
    StringSink sink;
    OutputBuffer out(sink);
    const std::string big(size, 'y');
    out.put('<');
    out.put(big);
    out.put(">");
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(sink.text(), "<" + big + ">") << size;
  }
}

TEST(OutputBuffer, WritesNumbersAcrossItsEndInOrder) {
  StringSink sink;
  OutputBuffer out(sink);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    out.putNumber(168.29635678121227 + i);
    out.put(',');
    out.putInteger(-i);
    out.put('\n');
    char text[kNumberTextCapacity];
    expected.append(text, writeNumber(text, 168.29635678121227 + i));
    expected += "," + std::to_string(-i) + "\n";
  }
  out.flush();
  EXPECT_GT(expected.size(), 4U * 65536);
  EXPECT_EQ(sink.text(), expected);
}

// A number goes out whole after text that leaves less room than its longest text, at each
// room from none to more than it needs.
TEST(OutputBuffer, WritesANumberWholeWhereTheRoomLeftIsShort) {
  constexpr double kLongest = -2.2250738585072014e-308;  // 24 characters
  char text[kNumberTextCapacity];
  const std::string number(text, writeNumber(text, kLongest));
  ASSERT_EQ(number, "-2.2250738585072014e-308");
  for (std::size_t room = 0; room <= kNumberTextCapacity + 1; ++room) {
    StringSink sink;
    OutputBuffer out(sink);
    const std::string filler(65536 - room, 'a');
    out.put(filler);
    out.putNumber(kLongest);
    out.put('!');
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(sink.text(), filler + number + "!") << room;
  }
}

TEST(OutputBuffer, WritesNothingMoreOnceAWriteHasFailed) {
  FullSink sink(65536 + 10);
  OutputBuffer out(sink);
  out.put(std::string(65536, 'a'));  // fills the buffer exactly
  out.put(std::string(100, 'b'));    // the buffer goes out first
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  const int writes = sink.writes;
  out.put(std::string(5, 'c'));
  out.put(std::string(70000, 'd'));
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(sink.writes, writes);
  EXPECT_EQ(sink.text(), std::string(65536, 'a'));
}

// A descriptor that takes everything, and one that takes nothing (a full disk).
TEST(FdSinkWriting, WritesAllOrSaysWhyNot) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FdSink pipe(ends[1]);
  EXPECT_TRUE(pipe.writeAll("abc"));
  EXPECT_FALSE(pipe.error());
  char got[4] = {};
  EXPECT_EQ(::read(ends[0], got, 3), 3);
  EXPECT_STREQ(got, "abc");
  ::close(ends[0]);
  ::close(ends[1]);

  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  FdSink disk(full);
  EXPECT_FALSE(disk.writeAll("abc"));
  EXPECT_EQ(disk.error(), std::make_error_code(std::errc::no_space_on_device));
  ::close(full);
}

TEST(OutputColumns, KeepsEveryNameAndItsEscapedKeyInOrder) {
  OutputColumns columns;
  const std::vector<std::string> names = {"mark", "", "say \"hi\"", "caf\xC3\xA9", "\xFF", "a\nb"};
  for (const std::string& name : names) {
    columns.addPassThrough(name);
  }
  ASSERT_EQ(columns.passThroughCount(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(columns.passThroughName(i), names[i]);
    EXPECT_EQ(columns.jsonKey(i), jsonOf(names[i]) + ":");
  }
  EXPECT_EQ(columns.jsonKey(names.size()), "\"bf\":");
  EXPECT_EQ(columns.jsonKey(names.size() + kInputCount - 1), "\"fc\":");
  EXPECT_EQ(columns.jsonKey(names.size() + kInputCount), "\"status\":");
  EXPECT_EQ(columns.jsonKey(names.size() + kInputCount + kResultColumnCount - 1),
            "\"meetsStrainLimit\":");
}

// A key longer than the buffer goes to its text in one write, with what comes after it.
TEST(OutputColumns, KeepsAKeyLongerThanTheBufferWhole) {
  OutputColumns columns;
  const std::string name(70000, 'k');
  columns.addPassThrough(name);
  EXPECT_EQ(columns.jsonKey(0), "\"" + name + "\":");
  EXPECT_EQ(columns.jsonKey(1), "\"bf\":");
}

}  // namespace
}  // namespace tbeam
