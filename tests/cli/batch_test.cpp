// A beam schedule through runBatch: every value equal to the engine's own, bad rows
// reported in place with their line and column, and nothing lost.
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/batch_rows.h"
#include "cli/byte_stream.h"
#include "cli/csv_reader.h"
#include "tests/cli/address_space.h"
#include "tests/cli/engine_columns.h"
#include "tests/cli/failing_source.h"
#include "tests/cli/output_parsing.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"
#include "text/number_text.h"

namespace tbeam {
namespace {

using test::CsvRows;
using test::kOutputColumns;

constexpr const char* kHeader = "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc";

struct BatchRun {
  BatchReport report;
  std::string out;
};

BatchRun run(const std::string& in, OutputFormat format = OutputFormat::Csv, unsigned workers = 0) {
  StringSource source(in);
  StringSink sink;
  BatchRun result;
  result.report = runBatch(source, sink, {format, false, workers});
  result.out = sink.text();
  return result;
}

std::string numberText(double x) {
  char text[kNumberTextCapacity];
  return std::string(text, writeNumber(text, x));
}

std::string csvLine(const SectionInputs& inputs) {
  std::string line;
  for (const double x : inputs) {
    if (!line.empty()) {
      line += ',';
    }
    line += numberText(x);
  }
  return line;
}

std::string scheduleOf(const std::vector<SectionInputs>& sections) {
  std::string text = std::string(kHeader) + "\n";
  for (const SectionInputs& s : sections) {
    text += csvLine(s) + "\n";
  }
  return text;
}

// ---------------------------------------------------------------------------
// The columns and their values.
// ---------------------------------------------------------------------------

TEST(BatchColumns, AreThoseTheDocumentationLists) {
  const CsvRows rows = test::parseCsv(run(std::string(kHeader) + "\n").out);
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0], kOutputColumns);
}

std::vector<SectionInputs> sectionsForAgreement() {
  std::vector<SectionInputs> sections;
  for (const test::ReferenceSection& r : test::kReferenceSections) {
    sections.push_back(r.inputs);
  }
  sections.insert(sections.end(),
                  {{250, 60, 150, 40, 157, 450, 1800, 400, 20},       // transition zone
                   {400, 100, 200, 450, 982, 450, 0, 400, 25},        // the only steel at d, as A's
                   {400, 100, 200, 30, 200, 450, 982, 0, 25},         // no yield strain
                   {400, 100, 200, 0, 3000, 450, 982, 400, 25},       // never balances
                   {400, 100, 200, 30, 200, 0, 982, 400, 25},         // d not positive
                   {-1e305, 120, 300, 60, 402, 540, 982, 400, 25}});  // moment overflows
  std::mt19937_64 random(5);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  for (int i = 0; i < 3000; ++i) {
    const double bw = uniform(100, 600);
    sections.push_back({uniform(bw, 2500), uniform(40, 300), bw, uniform(20, 90),
                        i % 3 == 0 ? 0.0 : uniform(0, 4000), uniform(200, 1500),
                        uniform(100, 12000), uniform(200, 600), uniform(15, 90)});
  }
  return sections;
}

TEST(BatchValues, EqualTheEnginesToTheBitInCsvAndJson) {
  const std::vector<SectionInputs> sections = sectionsForAgreement();
  const std::string schedule = scheduleOf(sections);
  const BatchRun csv = run(schedule, OutputFormat::Csv);
  const BatchRun json = run(schedule, OutputFormat::JsonLines);
  const CsvRows rows = test::parseCsv(csv.out);
  const std::vector<test::JsonObject> objects = test::parseJsonLines(json.out);
  ASSERT_EQ(rows.size(), sections.size() + 1);
  ASSERT_EQ(objects.size(), sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE("section " + csvLine(sections[i]));
    const std::vector<test::ExpectedValue> expected = test::engineValues(sections[i]);
    test::expectCsvFields(rows[i + 1], 0, expected);
    test::expectJsonValues(objects[i], 0, expected);
  }
  EXPECT_EQ(csv.report.rows, sections.size());
  EXPECT_EQ(csv.report.invalid, 2U);
  EXPECT_EQ(csv.report.unsolved, 1U);
}

TEST(BatchValues, AreTheSameWhateverTheNumberOfWorkers) {
  std::string schedule = "id," + std::string(kHeader) + "\n";
  const std::vector<SectionInputs> sections = sectionsForAgreement();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "B" + string.
    schedule.append("B").append(std::to_string(i)).append(",").append(csvLine(sections[i]));
    schedule += '\n';
    if (i % 97 == 0) {
      schedule.append("bad").append(std::to_string(i)).append(",1,2,x\n\n");
    }
  }
  const BatchRun alone = run(schedule, OutputFormat::Csv, 1);
  for (const unsigned workers : {2U, 3U, 8U}) {
    const BatchRun many = run(schedule, OutputFormat::Csv, workers);
    EXPECT_EQ(many.out, alone.out) << workers << " workers";
    EXPECT_EQ(many.report.rows, alone.report.rows);
    EXPECT_EQ(many.report.firstFailedLine, alone.report.firstFailedLine);
    EXPECT_EQ(many.report.firstFailedReason, alone.report.firstFailedReason);
  }
}

// The worked sections' rows, pinned once as the program wrote them: every byte of the CSV
// and JSON output of a section, so that a change of the engine or of the writers anywhere
// shows, which the comparison with the engine's own values cannot.
const char* const kWorkedCsv =
    "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,status,reason,Mn,failureCondition,passes,c,a,ab,epsT,fs,"
    "epsSPrime,fsPrime,Cc,Cs,T,strainClass,phi,phiMn,AsMin,meetsAsMin,meetsStrainLimit\n"
    "400,100,200,30,200,450,982,400,25,solved,,168.29635678121227,Under-reinforced Section,33,"
    "48.11384589993395,40.89676901494386,229.5,0.02505845125762132,400,0.0011294365828252455,"
    "225.8873165650491,347622.5366270228,45177.46331300982,392800,tension-controlled,0.9,"
    "151.46672110309103,315,true,true\n"
    "250,60,150,40,157,450,982,400,20,solved,,160.8029795314512,Under-reinforced Section,33,"
    "106.95692521403544,90.91338643193012,229.5,0.009621903605572668,400,0.0018780530128379852,"
    "375.610602567597,333829.1354014218,58970.864603112735,392800,tension-controlled,0.9,"
    "144.7226815783061,236.24999999999997,true,true\n"
    "600,100,250,60,402,450,603,400,25,solved,,111.67924083628753,Under-reinforced Section,34,"
    "36.5426233591279,31.061229855258716,229.5,0.03394316050417837,400,-0.00192575473389045,"
    "-385.15094677809,396030.68065454863,-154830.68060479217,241200,tension-controlled,0.9,"
    "100.51131675265879,393.74999999999994,true,true\n"
    "150,50,100,40,0,250,982,400,20,solved,,52.973510307071116,Over-reinforded Section,32,"
    "168.349567160476,143.0971320864046,127.5,0.0014550159091592844,291.00318183185686,,,"
    "285765.1245468878,0,285765.1245588834,compression-controlled,0.65,34.43278169959623,87.5,"
    "true,false\n"
    "400,100,200,0,3000,450,982,400,25,no-convergence,no force balance found,,,1083,,,,,,,,,,,,,,,"
    ",\n"
    "400,100,200,30,200,0,982,400,25,invalid,d must be greater than 0,,,0,,,,,,,,,,,,,,,,\n";

const char* const kWorkedJson =
    "{\"bf\":400,\"hf\":100,\"bw\":200,\"dPrime\":30,\"AsPrime\":200,\"d\":450,\"As\":982,"
    "\"fy\":400,\"fc\":25,\"status\":\"solved\",\"reason\":null,\"Mn\":168.29635678121227,"
    "\"failureCondition\":\"Under-reinforced Section\",\"passes\":33,\"c\":48.11384589993395,"
    "\"a\":40.89676901494386,\"ab\":229.5,\"epsT\":0.02505845125762132,\"fs\":400,"
    "\"epsSPrime\":0.0011294365828252455,\"fsPrime\":225.8873165650491,\"Cc\":347622.5366270228,"
    "\"Cs\":45177.46331300982,\"T\":392800,\"strainClass\":\"tension-controlled\",\"phi\":0.9,"
    "\"phiMn\":151.46672110309103,\"AsMin\":315,\"meetsAsMin\":true,\"meetsStrainLimit\":true}\n"
    "{\"bf\":150,\"hf\":50,\"bw\":100,\"dPrime\":40,\"AsPrime\":0,\"d\":250,\"As\":982,"
    "\"fy\":400,\"fc\":20,\"status\":\"solved\",\"reason\":null,\"Mn\":52.973510307071116,"
    "\"failureCondition\":\"Over-reinforded Section\",\"passes\":32,\"c\":168.349567160476,"
    "\"a\":143.0971320864046,\"ab\":127.5,\"epsT\":0.0014550159091592844,"
    "\"fs\":291.00318183185686,\"epsSPrime\":null,\"fsPrime\":null,\"Cc\":285765.1245468878,"
    "\"Cs\":0,\"T\":285765.1245588834,\"strainClass\":\"compression-controlled\",\"phi\":0.65,"
    "\"phiMn\":34.43278169959623,\"AsMin\":87.5,\"meetsAsMin\":true,\"meetsStrainLimit\":false}\n"
    "{\"bf\":400,\"hf\":100,\"bw\":200,\"dPrime\":0,\"AsPrime\":3000,\"d\":450,\"As\":982,"
    "\"fy\":400,\"fc\":25,\"status\":\"no-convergence\",\"reason\":\"no force balance found\","
    "\"Mn\":null,\"failureCondition\":null,\"passes\":1083,\"c\":null,\"a\":null,\"ab\":null,"
    "\"epsT\":null,\"fs\":null,\"epsSPrime\":null,\"fsPrime\":null,\"Cc\":null,\"Cs\":null,"
    "\"T\":null,\"strainClass\":null,\"phi\":null,\"phiMn\":null,\"AsMin\":null,"
    "\"meetsAsMin\":null,\"meetsStrainLimit\":null}\n";

TEST(BatchValues, OfTheWorkedSectionsAreTheBytesWrittenOnce) {
  const std::string csv = std::string(kHeader) +
                          "\n400,100,200,30,200,450,982,400,25\n250,60,150,40,157,450,982,400,20\n"
                          "600,100,250,60,402,450,603,400,25\n150,50,100,40,0,250,982,400,20\n"
                          "400,100,200,0,3000,450,982,400,25\n400,100,200,30,200,0,982,400,25\n";
  EXPECT_EQ(run(csv).out, kWorkedCsv);
  const std::string json = std::string(kHeader) +
                           "\n400,100,200,30,200,450,982,400,25\n150,50,100,40,0,250,982,400,20\n"
                           "400,100,200,0,3000,450,982,400,25\n";
  EXPECT_EQ(run(json, OutputFormat::JsonLines).out, kWorkedJson);
}

// The figures the worked sections and the textbooks print, read from the CSV: values that
// come from outside the program, so a fault of the engine shared by the batch and by
// engineValues shows here.
TEST(BatchValues, MatchThePrintedFiguresOfTheReferenceSections) {
  std::vector<SectionInputs> sections;
  for (const test::ReferenceSection& r : test::kReferenceSections) {
    sections.push_back(r.inputs);
  }
  const CsvRows rows = test::parseCsv(run(scheduleOf(sections)).out);
  ASSERT_EQ(rows.size(), sections.size() + 1);
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) -
                                    rows[0].begin());
  };
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const test::ReferenceSection& r = test::kReferenceSections[i];
    const std::vector<std::string>& row = rows[i + 1];
    SCOPED_TRACE(r.source);
    EXPECT_EQ(row[column("status")], "solved");
    EXPECT_EQ(row[column("failureCondition")], r.failureCondition);
    EXPECT_EQ(row[column("strainClass")], r.strainClass);
    for (const auto& [name, printed] : {std::pair{"c", r.c}, std::pair{"Mn", r.Mn},
                                        std::pair{"epsT", r.epsT}, std::pair{"phiMn", r.phiMn}}) {
      const double value = test::numberOf(row[column(name)]);
      EXPECT_TRUE(test::matchesPrinted(value, printed, r.relative))
          << name << " " << value << ", printed " << printed;
    }
  }
}

// ---------------------------------------------------------------------------
// Pass-through columns, quoting and texts.
// ---------------------------------------------------------------------------

TEST(BatchPassThrough, ComesFirstInItsOrderWithItsQuotingKept) {
  const std::string in =
      "mark,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,\"note, long\"\r\n"
      "\"B,1\",400,100,200,30,200,450,982,400,25,\"said \"\"ok\"\"\r\nthen more\"\r\n";
  const CsvRows rows = test::parseCsv(run(in).out);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0][0], "mark");
  EXPECT_EQ(rows[0][1], "note, long");
  EXPECT_EQ(rows[0][2], "bf");
  EXPECT_EQ(rows[1][0], "B,1");
  EXPECT_EQ(rows[1][1], "said \"ok\"\r\nthen more");
  test::expectCsvFields(rows[1], 2,
                        test::engineValues({400, 100, 200, 30, 200, 450, 982, 400, 25}));
}

TEST(BatchPassThrough, IsAJsonStringWithControlsEscapedAndBadBytesReplaced) {
  const std::string in = std::string("id,") + kHeader +
                         "\n\"tab\there \"\"q\"\" back\\slash\nbeam \xC3\xA9 \xFF\xC3\","
                         "400,100,200,30,200,450,982,400,25\n";
  const std::string out = run(in, OutputFormat::JsonLines).out;
  const std::vector<test::JsonObject> objects = test::parseJsonLines(out);
  ASSERT_EQ(objects.size(), 1U);
  EXPECT_EQ(objects[0][0].first, "id");
  // é stays, a lone 0xFF and a cut-off sequence become U+FFFD each.
  EXPECT_EQ(objects[0][0].second.text,
            "tab\there \"q\" back\\slash\nbeam \xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(BatchOutput, EndsItsLinesWithCarriageReturnLineFeedWhenAsked) {
  const std::string in = std::string(kHeader) + "\n400,100,200,30,200,450,982,400,25\n";
  StringSource source(in);
  StringSink sink;
  runBatch(source, sink, {OutputFormat::Csv, true, 1});
  const std::string& out = sink.text();
  EXPECT_EQ(out.find('\n'), out.find("\r\n") + 1);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), std::count(out.begin(), out.end(), '\r'));
}

// ---------------------------------------------------------------------------
// Bad input: every row is written, in order, with its status and reason (the table of
// bad-input cases runs through the real program, in program_test.cpp).
// ---------------------------------------------------------------------------

constexpr const char* kGood = "400,100,200,30,200,450,982,400,25";

TEST(BatchBadInput, UnclosedQuoteSwallowsTheRestIntoOneReportedRow) {
  const std::string in =
      std::string("id,") + kHeader + "\nbad,\"400," + kGood + "\nlast," + kGood + "\n";
  const CsvRows rows = test::parseCsv(run(in).out);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1][11], "line 2, column 2: quoted field not closed before the end of the input");
}

TEST(BatchBadInput, ATooLongRowIsReportedWithoutItsFields) {
  const std::string in = std::string("id,") + kHeader + "\n" +
                         std::string(CsvReader::kMaxRecordBytes + 1, 'x') + "\nlast," + kGood +
                         "\n";
  const CsvRows rows = test::parseCsv(run(in).out);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[1][0], "");
  EXPECT_EQ(rows[1][11], "line 2: row longer than 1048576 bytes");
  EXPECT_EQ(rows[2][10], "solved");
}

TEST(BatchBadInput, AnUnreadableNumberIsWrittenAsItStoodAndAsNullInJson) {
  const std::string in = std::string(kHeader) + "\n400,100,200,30,200,450,982,400,\" 27,5x\"\n";
  EXPECT_EQ(test::parseCsv(run(in).out)[1][8], " 27,5x");
  const test::JsonObject object = test::parseJsonLines(run(in, OutputFormat::JsonLines).out)[0];
  EXPECT_EQ(object[8].first, "fc");
  EXPECT_EQ(object[8].second.kind, test::JsonValue::Kind::Null);
  EXPECT_EQ(object[7].second.text, "400");
}

TEST(BatchBadInput, ByteOrderMarkAndCarriageReturnsChangeNothing) {
  const std::string plain = std::string("id,") + kHeader + "\nB1," + kGood + "\n";
  const std::string windows = "\xEF\xBB\xBFid," + std::string(kHeader) + "\r\nB1," + kGood + "\r\n";
  EXPECT_EQ(run(windows).out, run(plain).out);
}

// ---------------------------------------------------------------------------
// Headers that cannot be used: nothing is written.
// ---------------------------------------------------------------------------

struct HeaderRow {
  const char* name;
  std::string input;
  std::string message;
};

class BatchHeaderTest : public testing::TestWithParam<HeaderRow> {};

TEST_P(BatchHeaderTest, IsAUsageErrorBeforeAnyOutput) {
  const BatchRun result = run(GetParam().input);
  EXPECT_EQ(result.report.end, BatchEnd::BadInput);
  EXPECT_EQ(result.report.message, GetParam().message);
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Headers, BatchHeaderTest,
    testing::Values(
        HeaderRow{"EmptyInput", "", "the input is empty: no header"},
        HeaderRow{"OnlyAByteOrderMark", "\xEF\xBB\xBF", "the input is empty: no header"},
        HeaderRow{"FirstLineEmpty", "\nbf,hf\n",
                  "the first line is empty; it must be the header, naming bf, hf, bw, dPrime, "
                  "AsPrime, d, As, fy, fc"},
        HeaderRow{"NamesMissing", "bf,hf,bw,dPrime,d,As,fy\n1,2,3,4,5,6,7\n",
                  "the header does not name AsPrime, fc (it must name bf, hf, bw, dPrime, "
                  "AsPrime, d, As, fy, fc)"},
        HeaderRow{"NamesAreCaseSensitive", "bf,hf,bw,dPrime,AsPrime,d,as,fy,fc\n",
                  "the header does not name As (it must name bf, hf, bw, dPrime, AsPrime, d, "
                  "As, fy, fc; \"as\" is not As: names are case-sensitive)"},
        HeaderRow{"NameTwice", "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,bf\n",
                  "the header names \"bf\" twice (columns 1 and 10)"},
        HeaderRow{"PassThroughTwice", "id,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,id\n",
                  "the header names \"id\" twice (columns 1 and 11)"},
        HeaderRow{"AnOutputName", "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,Mn\n",
                  "column 10 of the header, \"Mn\", is a column tbeam-calc writes itself; "
                  "rename it"},
        HeaderRow{"EndlessNul", std::string(3 << 20, '\0'),
                  "in the header, line 1: row longer than 1048576 bytes"},
        HeaderRow{"LongerThanTheLongestRecord", "bf,hf," + std::string(1 << 20, 'h') + "\n",
                  "in the header, line 1: row longer than 1048576 bytes"},
        HeaderRow{"TwentyMegabytesOfCommas", std::string(20 << 20, ',') + "\n",
                  "the header names \"\" twice (columns 1 and 2)"},
        HeaderRow{"AnOutputNameBeforeTheLimit", "Mn," + std::string(1 << 21, 'x'),
                  "column 1 of the header, \"Mn\", is a column tbeam-calc writes itself; rename "
                  "it"},
        HeaderRow{"UnclosedQuote", "\"bf,hf\n",
                  "in the header, line 1, column 1: quoted field not closed before the end of "
                  "the input"}),
    test::RowName{});

TEST(BatchHeader, OfAHundredThousandColumnsIsCheckedAtOnce) {
  std::string header = kHeader;
  for (int i = 0; i < 100000; ++i) {
    header.append(",n").append(std::to_string(i));
  }
  const auto start = std::chrono::steady_clock::now();
  const BatchRun result = run(header + "\n" + kGood + "\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(result.report.rows, 1U);
  EXPECT_EQ(test::parseCsv(run(header + ",n99999\n").out).size(), 0U);
  EXPECT_EQ(run(header + ",n99999\n").report.message,
            "the header names \"n99999\" twice (columns 100009 and 100010)");
}

// Short names, all different from each other and from tbeam-calc's own: printable ASCII
// but for the quote and the comma, one to three of them.
std::vector<std::string> distinctNames(std::size_t count) {
  std::string letters;
  for (char c = '!'; c <= '~'; ++c) {
    if (c != '"' && c != ',') {
      letters += c;
    }
  }
  std::vector<std::string> names;
  for (std::size_t n = 0; names.size() < count; ++n) {
    std::string name;
    for (std::size_t rest = n; name.empty() || rest > 0; rest /= letters.size()) {
      name += letters[rest % letters.size()];
    }
    const bool taken =
        std::find(kInputNames.begin(), kInputNames.end(), name) != kInputNames.end() ||
        std::find(kResultNames.begin(), kResultNames.end(), name) != kResultNames.end();
    if (!taken) {
      names.push_back(name);
    }
  }
  return names;
}

// The most fields a record may have, each a name of its own, then one more.
TEST(BatchHeader, OfTheMostFieldsIsUsedAndOfOneMoreIsRefused) {
  std::string header = kHeader;
  for (const std::string& name : distinctNames(CsvReader::kMaxFields - kInputCount)) {
    header.append(",").append(name);
  }
  ASSERT_LE(header.size(), CsvReader::kMaxRecordBytes);
  const BatchRun most = run(header + "\n");
  EXPECT_EQ(most.report.end, BatchEnd::Finished) << most.report.message;
  const BatchRun more = run(header + ",x\n");
  EXPECT_EQ(more.report.end, BatchEnd::BadInput);
  EXPECT_EQ(more.report.message, "in the header, line 1: more than 262144 fields");
}

TEST(BatchHeader, NamesMayStandInAnyOrderWithBlanksAround) {
  const std::string in =
      "fc , fy,As,d,AsPrime,dPrime,bw,hf, bf\n25,400,982,450,200,30,200,100,400\n";
  const CsvRows rows = test::parseCsv(run(in).out);
  ASSERT_EQ(rows.size(), 2U);
  test::expectCsvFields(rows[1], 0,
                        test::engineValues({400, 100, 200, 30, 200, 450, 982, 400, 25}));
}

// ---------------------------------------------------------------------------
// Reading and writing that fail.
// ---------------------------------------------------------------------------

// Takes limit bytes, then fails as a full disk does.
class FullSink final : public ByteSink {
 public:
  explicit FullSink(std::size_t limit) : limit_(limit) {}
  bool writeAll(std::string_view text) override {
    if (written_ + text.size() > limit_) {
      return false;
    }
    written_ += text.size();
    return true;
  }
  std::error_code error() const override {
    return std::make_error_code(std::errc::no_space_on_device);
  }

 private:
  std::size_t limit_, written_ = 0;
};

TEST(BatchFailures, AFailedWriteEndsTheBatchAndSaysWhy) {
  std::vector<SectionInputs> many(20000, {400, 100, 200, 30, 200, 450, 982, 400, 25});
  const std::string schedule = scheduleOf(many);
  for (const unsigned workers : {1U, 4U}) {
    StringSource source(schedule);
    FullSink sink(100000);
    const BatchReport report = runBatch(source, sink, {OutputFormat::Csv, false, workers});
    EXPECT_EQ(report.end, BatchEnd::WriteFailed);
    EXPECT_EQ(report.message, std::make_error_code(std::errc::no_space_on_device).message());
    EXPECT_LT(report.rows, many.size());
  }
}

// Fails the write numbered failing (from 1) and takes every other: a later chunk written
// after the failed one would leave a gap in the output.
class FailsOnceSink final : public ByteSink {
 public:
  explicit FailsOnceSink(int failing) : failing_(failing) {}
  bool writeAll(std::string_view text) override {
    if (++writes == failing_) {
      return false;
    }
    text_.append(text);
    return true;
  }
  std::error_code error() const override { return std::make_error_code(std::errc::io_error); }
  const std::string& text() const { return text_; }
  int writes = 0;

 private:
  int failing_;
  std::string text_;
};

// Hands out its text and counts how much of it.
class CountedSource final : public ByteSource {
 public:
  explicit CountedSource(std::string_view text) : text_(text) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    const std::ptrdiff_t got = text_.readSome(buffer, size);
    given += static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0));
    return got;
  }
  std::size_t given = 0;

 private:
  StringSource text_;
};

// After the failed write, nothing more is written, and the input is not read on.
TEST(BatchFailures, AFailedWriteIsTheLastOneTried) {
  const std::string schedule =
      scheduleOf(std::vector<SectionInputs>(20000, {400, 100, 200, 30, 200, 450, 982, 400, 25}));
  const std::string whole = run(schedule, OutputFormat::Csv, 1).out;
  for (const unsigned workers : {1U, 4U}) {
    CountedSource source(schedule);
    FailsOnceSink sink(3);  // the header, one chunk, then the failure
    const BatchReport report = runBatch(source, sink, {OutputFormat::Csv, false, workers});
    EXPECT_EQ(report.end, BatchEnd::WriteFailed);
    EXPECT_EQ(report.message, std::make_error_code(std::errc::io_error).message());
    EXPECT_EQ(sink.writes, 3) << workers << " workers";
    EXPECT_EQ(whole.substr(0, sink.text().size()), sink.text());
    EXPECT_EQ(report.rows, BatchChunk::kRows);
    EXPECT_LT(source.given, schedule.size() / 2);
  }
}

// Hands out all its text at once, then never has more: a read would wait for ever.
class StalledSource final : public ByteSource {
 public:
  explicit StalledSource(std::string text) : text_(std::move(text)) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    if (reads++ > 0) {
      return 0;  // where a pipe whose writer has gone quiet would not return
    }
    EXPECT_LE(text_.size(), size);
    text_.copy(buffer, text_.size());
    return static_cast<std::ptrdiff_t>(text_.size());
  }
  bool waitForInput(std::chrono::milliseconds timeout) override {
    std::this_thread::sleep_for(timeout);
    return reads == 0;
  }
  int reads = 0;

 private:
  std::string text_;
};

// The write of the rows handed on when the input went quiet fails: the batch ends at once,
// with no read that would wait for input that may never come.
TEST(BatchFailures, AFailedWriteEndsTheBatchWhileTheInputIsQuiet) {
  const std::string schedule =
      scheduleOf(std::vector<SectionInputs>(100, {400, 100, 200, 30, 200, 450, 982, 400, 25}));
  for (const unsigned workers : {1U, 4U}) {
    StalledSource source(schedule);
    FailsOnceSink sink(2);  // the header, then the failure
    const BatchReport report = runBatch(source, sink, {OutputFormat::Csv, false, workers});
    EXPECT_EQ(report.end, BatchEnd::WriteFailed) << workers << " workers";
    EXPECT_EQ(source.reads, 1) << workers << " workers";
  }
}

using test::FailingSource;

TEST(BatchFailures, AReadErrorBeforeAnyInputIsAReadErrorNotAnEmptyInput) {
  FailingSource source("");
  StringSink sink;
  const BatchReport report = runBatch(source, sink, {});
  EXPECT_EQ(report.end, BatchEnd::ReadFailed);
  EXPECT_EQ(report.message, std::make_error_code(std::errc::io_error).message());
  EXPECT_EQ(sink.text(), "");
}

// Eight workers asked for where the address space has room for the rows but not for a
// thread's stack: the batch runs on its own thread and writes what one worker writes.
bool sameWithoutThreads(const std::string& schedule, const std::string& expected, long room) {
  StringSource source(schedule);
  StringSink sink;
  test::limitAddressSpace(room);
  const BatchReport report = runBatch(source, sink, {OutputFormat::Csv, false, 8});
  return report.end == BatchEnd::Finished && sink.text() == expected;
}

TEST(BatchFailuresDeathTest, RunsOnOneThreadWhenNoWorkerCanBeStarted) {
  if (test::kSanitized) {
    GTEST_SKIP() << "no address-space limit under a sanitizer";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string schedule = scheduleOf(sectionsForAgreement());
  const std::string expected = run(schedule, OutputFormat::Csv, 1).out;
  for (const long room : {6L << 20, 14L << 20}) {
    EXPECT_EXIT(std::exit(sameWithoutThreads(schedule, expected, room) ? 0 : 1),
                testing::ExitedWithCode(0), "")
        << (room >> 20) << " MiB of room";
  }
}

TEST(BatchFailures, AReadErrorKeepsTheRowsBeforeItAndSaysWhy) {
  FailingSource source(std::string(kHeader) + "\n" + kGood + "\n" + kGood + "\n");
  StringSink sink;
  const BatchReport report = runBatch(source, sink, {});
  EXPECT_EQ(report.end, BatchEnd::ReadFailed);
  EXPECT_EQ(report.message, std::make_error_code(std::errc::io_error).message());
  EXPECT_EQ(report.rows, 2U);
  EXPECT_EQ(test::parseCsv(sink.text()).size(), 3U);
}

// ---------------------------------------------------------------------------
// Rows: what each one is given, and the counting.
// ---------------------------------------------------------------------------

TEST(BatchRows, AShortRowNeverTakesTheInputsOfTheRowBeforeIt) {
  const std::string in =
      std::string("id,") + kHeader + "\nB1," + kGood + "\nB2,250,60\nB3," + kGood + "\n";
  for (const unsigned workers : {1U, 4U}) {
    const CsvRows rows = test::parseCsv(run(in, OutputFormat::Csv, workers).out);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[2], (std::vector<std::string>{"B2",
                                                 "250",
                                                 "60",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "invalid",
                                                 "line 3, column 4 (bw) is missing: the row has "
                                                 "3 of the header's 10 columns",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 "",
                                                 ""}));
    const std::vector<test::JsonObject> objects =
        test::parseJsonLines(run(in, OutputFormat::JsonLines, workers).out);
    ASSERT_EQ(objects.size(), 3U);
    for (std::size_t i = 3; i <= kInputCount; ++i) {
      EXPECT_EQ(objects[1][i].second.kind, test::JsonValue::Kind::Null) << objects[1][i].first;
    }
  }
}

TEST(BatchRows, AHeaderEndingInACommaHasAnUnnamedColumnPassedThrough) {
  const std::string in =
      std::string(kHeader) + ",\n" + kGood + ",\n" + kGood + ",kept\n" + kGood + "\n";
  const BatchRun result = run(in);
  const CsvRows rows = test::parseCsv(result.out);
  ASSERT_EQ(rows.size(), 4U);
  EXPECT_EQ(rows[0][0], "");
  EXPECT_EQ(rows[0][1], "bf");
  EXPECT_EQ(rows[1][0], "");
  EXPECT_EQ(rows[1][10], "solved");
  EXPECT_EQ(rows[2][0], "kept");
  EXPECT_EQ(rows[3][10], "invalid");
  EXPECT_EQ(rows[3][11],
            "line 4, column 10 () is missing: the row has 9 of the header's 10 columns");
  EXPECT_EQ(result.report.solved, 2U);
}

struct ReasonRow {
  const char* name;
  std::string fc;      // the field, as written in the CSV
  std::string reason;  // after "line 2, column 9 (fc)"
};

class BatchReasonTest : public testing::TestWithParam<ReasonRow> {};

// A value that cannot be read is quoted in the reason, cut to 40 bytes at a character's
// boundary with "..." after it, control characters shown as '?'. The next field begins
// with a byte that continues a character, so a look past the value's end would show.
TEST_P(BatchReasonTest, QuotesTheValueInOneShortLine) {
  const std::string in = std::string(kHeader) + ",note\n400,100,200,30,200,450,982,400," +
                         GetParam().fc + ",\x80note\n";
  const CsvRows rows = test::parseCsv(run(in).out);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1][11], "line 2, column 9 (fc)" + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BatchReasonTest,
    testing::Values(ReasonRow{"Short", "x1", ": \"x1\" is not a number"},
                    ReasonRow{"FortyBytesWhole", std::string(40, 'x'),
                              ": \"" + std::string(40, 'x') + "\" is not a number"},
                    ReasonRow{"FortyOneBytesCut", std::string(41, 'x'),
                              ": \"" + std::string(40, 'x') + "...\" is not a number"},
                    ReasonRow{"LongCut", std::string(5000, 'y') + "z",
                              ": \"" + std::string(40, 'y') + "...\" is not a number"},
                    ReasonRow{"CutBeforeACharacterAcrossTheLimit",
                              std::string(39, 'x') + "\xC3\xA9x",
                              ": \"" + std::string(39, 'x') + "...\" is not a number"},
                    ReasonRow{"CharacterEndingAtTheLimitKept", std::string(38, 'x') + "\xC3\xA9x",
                              ": \"" + std::string(38, 'x') + "\xC3\xA9...\" is not a number"},
                    ReasonRow{"ControlCharactersShownAsQuestionMarks", "\"1\n2\t3\x01\"",
                              ": \"1?2?3?\" is not a number"},
                    ReasonRow{"OutOfRange", "-1e999", ": \"-1e999\" is out of range"},
                    ReasonRow{"Blanks", " \t ", " is empty"}),
    test::RowName{});

// Rows BatchChunk::kRows to a chunk (the rows are short enough for the chunk's bytes):
// failures at line 11 (chunk 1) and in chunk 3, which is smaller and may finish first.
TEST(BatchCounts, TheFirstFailureIsTheEarliestWhicheverChunkFinishesFirst) {
  constexpr std::uint64_t kRows = 2 * BatchChunk::kRows + 100;
  constexpr std::uint64_t kUnsolvedLine = 2 * BatchChunk::kRows + 41;
  std::string in = std::string(kHeader) + "\n";
  for (std::uint64_t line = 2; line <= kRows + 1; ++line) {
    in += line == 11              ? "400,100,200,30,200,450,982,400,fc?\n"
          : line == kUnsolvedLine ? "400,100,200,0,3000,450,982,400,25\n"
                                  : std::string(kGood) + "\n";
  }
  for (const unsigned workers : {1U, 2U, 8U}) {
    const BatchReport report = run(in, OutputFormat::Csv, workers).report;
    EXPECT_EQ(report.rows, kRows);
    EXPECT_EQ(report.invalid, 1U);
    EXPECT_EQ(report.unsolved, 1U);
    EXPECT_EQ(report.firstFailedLine, 11U) << workers << " workers";
    EXPECT_EQ(report.firstFailedReason, "line 11, column 9 (fc): \"fc?\" is not a number");
  }
}

TEST(BatchCounts, AddKeepsTheEarlierFirstFailure) {
  RowCounts first, second, third;
  first.count(unreadRow("one"), 10);
  second.count(SectionOutcome{SolveStatus::Solved, {}, 33, nullptr}, 70);
  third.count(unreadRow("three"), 140);
  RowCounts all;
  for (const RowCounts* chunk : {&first, &second, &third}) {
    all.add(*chunk);
  }
  EXPECT_EQ(all.rows, 3U);
  EXPECT_EQ(all.firstFailedLine, 10U);
  EXPECT_EQ(all.firstFailedReason, "one");
  RowCounts later;
  later.add(second);
  later.add(third);
  EXPECT_EQ(later.firstFailedLine, 140U);
}

// ---------------------------------------------------------------------------
// Long fields and rows, and the output buffer they pass.
// ---------------------------------------------------------------------------

TEST(BatchLongFields, APassThroughFieldLongerThanTheOutputBufferIsWrittenWhole) {
  const std::string note(70000, 'n');
  const std::string in =
      std::string("note,") + kHeader + "\n" + note + "," + kGood + "\nshort," + kGood + "\n";
  for (const OutputFormat format : {OutputFormat::Csv, OutputFormat::JsonLines}) {
    const std::string out = run(in, format).out;
    EXPECT_NE(out.find(format == OutputFormat::Csv ? "\n" + note + ",400,"
                                                   : "{\"note\":\"" + note + "\",\"bf\":400,"),
              std::string::npos);
    EXPECT_NE(out.find("short"), std::string::npos);
  }
}

// 64 rows of about 1.4 kB: more than the 64 KiB a chunk's output buffer holds.
TEST(BatchLongFields, RowsThatFillTheBufferSeveralTimesComeOutWhole) {
  const std::string id(1070, 'i');
  std::string in = std::string("id,") + kHeader + "\n";
  for (int i = 0; i < 64; ++i) {
    in += id + "," + kGood + "\n";
  }
  const std::string worked = kWorkedCsv;
  const std::size_t headerEnd = worked.find('\n'), rowEnd = worked.find('\n', headerEnd + 1);
  std::string expected = "id," + worked.substr(0, headerEnd + 1);
  const std::string workedRow = worked.substr(headerEnd + 1, rowEnd - headerEnd - 1);
  for (int i = 0; i < 64; ++i) {
    expected += id + "," + workedRow + "\n";
  }
  for (const unsigned workers : {1U, 4U}) {
    const BatchRun result = run(in, OutputFormat::Csv, workers);
    EXPECT_EQ(result.report.end, BatchEnd::Finished);
    EXPECT_EQ(result.out.size(), 87536U);
    EXPECT_EQ(result.out, expected);
  }
}

TEST(BatchLongFields, ARowOfTooManyFieldsIsInvalidAndTheRestGoOn) {
  const std::string in = std::string("id,") + kHeader + "\nB1," + kGood + "\n" +
                         std::string(CsvReader::kMaxFields, ',') + "\nB3," + kGood + "\n";
  const BatchRun result = run(in);
  const CsvRows rows = test::parseCsv(result.out);
  ASSERT_EQ(rows.size(), 4U);
  EXPECT_EQ(rows[2][0], "");
  EXPECT_EQ(rows[2][11], "line 3: more than 262144 fields");
  EXPECT_EQ(rows[3][10], "solved");
  EXPECT_EQ(result.report.invalid, 1U);
}

// ---------------------------------------------------------------------------
// Latency: rows read are written soon, whatever comes after them; rows that come together
// go in whole chunks.
// ---------------------------------------------------------------------------

// A sink that another thread can wait on.
class WatchedSink final : public ByteSink {
 public:
  bool writeAll(std::string_view text) override {
    {
      const std::lock_guard lock(mutex_);
      text_.append(text);
      lines_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    changed_.notify_all();
    return true;
  }
  // False when the text did not reach that many lines in time.
  bool waitForLines(std::size_t lines, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_ >= lines; });
  }
  std::size_t lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  std::size_t lines_ = 0;
};

void writeToPipe(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    ASSERT_GT(put, 0);
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

// One row at a time through a pipe that stays open, as a caller that waits for each answer
// sends them; the last row comes in two pieces, and the row before it does not wait for it.
TEST(BatchLatency, EachRowIsWrittenWhileThePipeStaysOpen) {
  for (const unsigned workers : {1U, 4U}) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    FdSource source(ends[0]);
    WatchedSink sink;
    BatchReport report;
    std::thread batch([&] {
      report = runBatch(source, sink, {OutputFormat::Csv, false, workers});
    });
    writeToPipe(ends[1], std::string("id,") + kHeader + "\nB1," + kGood + "\n");
    EXPECT_TRUE(sink.waitForLines(2, std::chrono::seconds(1))) << workers << " workers";
    writeToPipe(ends[1], std::string("B2,") + kGood + "\n");
    EXPECT_TRUE(sink.waitForLines(3, std::chrono::seconds(1)));
    writeToPipe(ends[1], std::string("B3,") + kGood + "\nB4,400,100,");
    EXPECT_TRUE(sink.waitForLines(4, std::chrono::seconds(1)));
    writeToPipe(ends[1], "200,30,200,450,982,400,25\n");
    EXPECT_TRUE(sink.waitForLines(5, std::chrono::seconds(1)));
    ::close(ends[1]);
    batch.join();
    ::close(ends[0]);
    EXPECT_EQ(report.end, BatchEnd::Finished);
    EXPECT_EQ(report.solved, 4U);
  }
}

// Hands out its pieces in turn; before each one marked, it says once that no input came.
// Keeps how many lines had been written when each piece was asked for.
class PausingSource final : public ByteSource {
 public:
  struct Piece {
    std::string text;
    bool pauseBefore = false;
  };
  PausingSource(std::vector<Piece> pieces, WatchedSink& sink)
      : pieces_(std::move(pieces)), sink_(sink) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
    if (next_ == pieces_.size()) {
      return 0;
    }
    linesBefore.push_back(sink_.lines());
    const std::string& text = pieces_[next_++].text;
    EXPECT_LE(text.size(), size);
    text.copy(buffer, text.size());
    return static_cast<std::ptrdiff_t>(text.size());
  }
  bool waitForInput(std::chrono::milliseconds /*timeout*/) override {
    if (next_ == pieces_.size() || !pieces_[next_].pauseBefore) {
      return true;
    }
    pieces_[next_].pauseBefore = false;  // the pause is over once it has been seen
    return false;
  }
  std::vector<std::size_t> linesBefore;  // at each read

 private:
  std::vector<Piece> pieces_;
  std::size_t next_ = 0;
  WatchedSink& sink_;
};

TEST(BatchLatency, RowsReadAreWrittenBeforeTheReaderWaitsForMore) {
  const std::string row = std::string(kGood) + "\n";
  for (const unsigned workers : {1U, 4U}) {
    WatchedSink sink;
    PausingSource source({{std::string(kHeader) + "\n" + row + row},
                          {row + "400,100,200", true},
                          {",30,200,450,982,400,25\n" + row},
                          {row, true},
                          {row}},
                         sink);
    const BatchReport report = runBatch(source, sink, {OutputFormat::Csv, false, workers});
    EXPECT_EQ(report.solved, 7U);
    // Before each read after a pause, every whole row read so far had been written, and
    // the header with them; between pieces that come at once, nothing needs to be.
    ASSERT_EQ(source.linesBefore.size(), 5U);
    EXPECT_EQ(source.linesBefore[1], 3U) << workers << " workers";
    EXPECT_EQ(source.linesBefore[3], 6U);
  }
}

// Input that keeps coming, a row every 20 ms: the rows still go out within about 50 ms of
// being read, not when 64 of them have filled a chunk.
class TricklingSource final : public ByteSource {
 public:
  TricklingSource(int rows, WatchedSink& sink) : rows_(rows), sink_(sink) {}
  std::ptrdiff_t readSome(char* buffer, std::size_t /*size*/) override {
    // The rows out by now have waited no longer than since they were read.
    const auto now = std::chrono::steady_clock::now();
    const std::size_t lines = sink_.lines();
    while (lines > 0 && written.size() < lines - 1 && written.size() < readAt.size()) {
      written.push_back(now - readAt[written.size()]);
    }
    if (sent_ > rows_) {
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(sent_ == 0 ? 0 : 20));
    const std::string text = sent_++ == 0 ? std::string(kHeader) + "\n" : std::string(kGood) + "\n";
    text.copy(buffer, text.size());
    if (sent_ > 1) {
      readAt.push_back(std::chrono::steady_clock::now());
    }
    return static_cast<std::ptrdiff_t>(text.size());
  }
  std::vector<std::chrono::steady_clock::time_point> readAt;  // of each row
  std::vector<std::chrono::steady_clock::duration> written;   // how long each row waited, at most

 private:
  int rows_, sent_ = 0;
  WatchedSink& sink_;
};

TEST(BatchLatency, RowsThatTrickleInWaitAFractionOfASecondAtMost) {
  WatchedSink sink;
  TricklingSource source(30, sink);
  const BatchReport report = runBatch(source, sink, {OutputFormat::Csv, false, 2});
  EXPECT_EQ(report.solved, 30U);
  ASSERT_GE(source.written.size(), 20U);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_LT(source.written[i], std::chrono::milliseconds(400)) << "row " << i + 1;
  }
}

// Counts the writes, each of which is one chunk's rows.
class CountingSink final : public ByteSink {
 public:
  bool writeAll(std::string_view /*text*/) override {
    ++writes;
    return true;
  }
  int writes = 0;
};

TEST(BatchLatency, RowsThatComeAtOnceGoInWholeChunks) {
  const std::string schedule =
      scheduleOf(std::vector<SectionInputs>(6400, {400, 100, 200, 30, 200, 450, 982, 400, 25}));
  for (const unsigned workers : {1U, 4U}) {
    StringSource source(schedule, 100);  // small pieces, but never a wait
    CountingSink sink;
    runBatch(source, sink, {OutputFormat::Csv, false, workers});
    constexpr int kChunks = (6400 + BatchChunk::kRows - 1) / BatchChunk::kRows;
    EXPECT_EQ(sink.writes, 1 + kChunks) << workers;
  }
}

}  // namespace
}  // namespace tbeam
