// The plain-text rendering: its layout, its wrapping at a given width (tables included),
// and that the wrapping can be undone, so that renderings at two widths say the same.
#include "report/plain_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/sheet_stamp.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"
#include "tests/support/sheet_text.h"

namespace tbeam {
namespace {

const SheetStamp kStamp{"tbeam", "9.9.9", "2000-01-01", {}};

CalculationSheet sheetOf(const SectionInputs& inputs) {
  SectionRecord s = sectionWith(inputs);
  const SolveResult result = solveSection(s);
  return calculationSheet(calculationOf(s, result));
}

// A sheet of one part, as small as a test needs.
CalculationSheet sheetWith(SheetPart part) {
  CalculationSheet sheet;
  sheet.title = "Sheet";
  sheet.subject = "Subject";
  sheet.outcome = "Outcome";
  sheet.parts.push_back(std::move(part));
  return sheet;
}

// The lines after the part's heading.
std::vector<std::string> partLines(const SheetPart& part, std::size_t width) {
  const std::vector<std::string> lines =
      test::physicalLines(sheetPlainText(sheetWith(part), kStamp, width));
  const auto heading = std::find(lines.begin(), lines.end(), "1 " + part.title);
  return heading == lines.end() ? lines : std::vector<std::string>(heading + 1, lines.end());
}

// --- The head and the parts

TEST(PlainTextLayout, HeadGivesTitleSubjectStampNotesAndResult) {
  SheetStamp stamp{"tbeam-calc", "9.9.9", "", {"Section from default.txt", "Bisection passes: 3"}};
  const std::vector<std::string> lines =
      test::physicalLines(sheetPlainText(sheetWith({}), stamp, 80));
  const std::vector<std::string> expected = {"Sheet",
                                             "Subject",
                                             "tbeam-calc 9.9.9",
                                             "Section from default.txt",
                                             "Bisection passes: 3",
                                             "Result: Outcome",
                                             ""};
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), expected);
}

// The checks a line, their words in a column of their own, then each note, its further
// lines under its text.
TEST(PlainTextLayout, ChecksThenNotesFollowTheResult) {
  SheetPart part;
  part.title = "Part";
  CalculationSheet sheet = sheetWith(part);
  sheet.checksSummary = {{CheckVerdict::Met, "φMn ≥ Mu"}, {CheckVerdict::NotApplicable, "εt"}};
  sheet.summaryNotes = {"β1 differs between the rules of the code and the program"};
  const std::vector<std::string> lines = test::physicalLines(sheetPlainText(sheet, kStamp, 40));
  const auto checks = std::find(lines.begin(), lines.end(), "Checks:");
  ASSERT_NE(checks, lines.end());
  ASSERT_EQ(*(checks - 1), "Result: Outcome");
  const std::vector<std::string> expected = {"  OK              φMn ≥ Mu",
                                             "  not applicable  εt",
                                             "  Note: β1 differs between the rules of",
                                             "        the code and the program",
                                             "",
                                             "1 Part"};
  EXPECT_EQ(std::vector<std::string>(checks + 1, lines.end()), expected);
}

TEST(PlainTextLayout, StampWithADateSeparatesItFromTheVersion) {
  const std::vector<std::string> lines =
      test::physicalLines(sheetPlainText(sheetWith({}), kStamp, 80));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], "tbeam 9.9.9 · 2000-01-01");
}

TEST(PlainTextLayout, StepsAreNumberedWithinTheirPartAndIndented) {
  SheetPart part;
  part.title = "Steps";
  part.steps = {{"First", "ACI 318-19 22.2.1.1", {"a = 1", "b = 2"}}, {"Second", "", {"c = 3"}}};
  const std::vector<std::string> expected = {"   1.1 First [ACI 318-19 22.2.1.1]", "       a = 1",
                                             "       b = 2", "   1.2 Second", "       c = 3"};
  EXPECT_EQ(partLines(part, 80), expected);
}

// A step's heading too long for the line goes on two columns deeper, under its title.
TEST(PlainTextWrapping, StepHeadingGoesOnTwoColumnsDeeper) {
  SheetPart part;
  part.title = "Steps";
  part.steps = {{"Depth of the block", "ACI 318-19 22.2.2.4.1", {"a = 1"}}};
  const std::vector<std::string> expected = {"   1.1 Depth of the block", "     [ACI 318-19",
                                             "     22.2.2.4.1]", "       a = 1"};
  EXPECT_EQ(partLines(part, 26), expected);
}

TEST(PlainTextLayout, ParagraphsBulletsTableAndStepsAreSetApartByBlankLines) {
  SheetPart part;
  part.title = "All";
  part.paragraphs = {"One.", "Two."};
  part.bullets = {"Three.", "Four."};
  part.table = SheetTable{{"A", "B"}, {{"x", "y"}}};
  part.steps = {{"Five", "", {"six"}}};
  const std::vector<std::string> expected = {
      "   One.", "",        "   Two.", "", " - Three.",   " - Four.",  "",
      "   A  B", "   -  -", "   x  y", "", "   1.1 Five", "       six"};
  EXPECT_EQ(partLines(part, 80), expected);
}

// --- Wrapping

TEST(PlainTextWrapping, StepLineGoesOnTwoColumnsDeeperAndKeepsNumbersWithTheirUnits) {
  SheetPart part;
  part.title = "Steps";
  part.steps = {{"Step", "", {"Mn = 347.62 kN × 429.55 mm + 45.18 kN × 420.00 mm"}}};
  // Width 30: 23 columns after the line's indent, 21 on the lines after; each unit stays
  // with its number.
  const std::vector<std::string> expected = {"   1.1 Step", "       Mn = 347.62 kN ×",
                                             "         429.55 mm + 45.18 kN",
                                             "         × 420.00 mm"};
  EXPECT_EQ(partLines(part, 30), expected);
}

TEST(PlainTextWrapping, ParagraphGoesOnAtItsColumnAndABulletUnderItsText) {
  SheetPart part;
  part.title = "Prose";
  part.paragraphs = {"one two three four five six"};
  part.bullets = {"seven eight nine ten eleven"};
  const std::vector<std::string> expected = {"   one two three four", "   five six", "",
                                             " - seven eight nine", "   ten eleven"};
  EXPECT_EQ(partLines(part, 22), expected);
}

TEST(PlainTextWrapping, ResultGoesOnUnderTheTextAfterItsLabel) {
  CalculationSheet sheet = sheetWith({});
  sheet.outcome = "Mn = 168.30 kN-m, Under-reinforced Section";
  const std::vector<std::string> lines = test::physicalLines(sheetPlainText(sheet, kStamp, 30));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], "Result: Mn = 168.30 kN-m,");
  EXPECT_EQ(lines[4], "        Under-reinforced");
  EXPECT_EQ(lines[5], "        Section");
}

TEST(PlainTextWrapping, AWordLongerThanTheWidthStaysWhole) {
  SheetPart part;
  part.title = "Long";
  part.paragraphs = {"short /a/path/far/longer/than/the/line short"};
  const std::vector<std::string> expected = {"   short", "   /a/path/far/longer/than/the/line",
                                             "   short"};
  EXPECT_EQ(partLines(part, 20), expected);
}

// --- Tables

TEST(PlainTextTables, FitInColumnsTwoBlanksApartUnderARule) {
  SheetPart part;
  part.title = "Table";
  part.table = SheetTable{{"Quantity", "Value"}, {{"Block depth a", "40.90 mm"}, {"c", ""}}};
  const std::vector<std::string> expected = {"   Quantity       Value",
                                             "   -------------  --------",
                                             "   Block depth a  40.90 mm", "   c"};
  EXPECT_EQ(partLines(part, 80), expected);
}

// 3 + 6 + 2 + 11 + 2 + 11 = 35 columns: the widest cells wrap within their columns; the
// first column, and the units with their numbers, stay whole.
TEST(PlainTextTables, TooWideNarrowTheWidestColumnsAfterTheFirst) {
  SheetPart part;
  part.title = "Table";
  part.table = SheetTable{
      {"At", "Stress", "Force"},
      {{"Top", "21.25 MPa compression", "347.62 kN compression"}, {"Bottom", "", "1 kN"}}};
  const std::vector<std::string> expected = {
      "   At      Stress       Force", "   ------  -----------  -----------",
      "   Top     21.25 MPa    347.62 kN", "           compression  compression",
      "   Bottom               1 kN"};
  EXPECT_EQ(partLines(part, 35), expected);
}

TEST(PlainTextTables, ThatCannotFitAreWrittenARowAtATime) {
  SheetPart part;
  part.title = "Table";
  part.table = SheetTable{{"Quantity", "Symbol", "Value"},
                          {{"Width of the flange", "bf", "400"}, {"Area", "As", ""}}};
  const std::vector<std::string> expected = {"   Width of the flange", "     Symbol: bf",
                                             "     Value: 400", "   Area", "     Symbol: As"};
  EXPECT_EQ(partLines(part, 24), expected);
}

// Only a column that can wrap is narrowed, though another is wider: "abcdefghijkl" is one
// word. 3 + 1 + 2 + 12 + 2 + 7 = 27 columns.
TEST(PlainTextTables, NarrowOnlyColumnsThatCanWrap) {
  SheetPart part;
  part.title = "Table";
  part.table = SheetTable{{"A", "Symbol", "Value"}, {{"x", "abcdefghijkl", "aa bb cc dd"}}};
  const std::vector<std::string> expected = {
      "   A  Symbol        Value", "   -  ------------  -------", "   x  abcdefghijkl  aa bb",
      "                    cc dd"};
  EXPECT_EQ(partLines(part, 27), expected);
}

// Written a row at a time, the first cell goes on two columns deeper, each further cell
// under its header's name two deeper still; cells beyond the header are left out, as in
// columns.
TEST(PlainTextTables, ARowAtATimeWrapsEachCellUnderItself) {
  SheetPart part;
  part.title = "Table";
  part.table = SheetTable{{"Quantity", "Symbol", "Value"},
                          {{"Width of the flange of the beam", "bf",
                            "four hundred millimetres wide", "beyond the header"}}};
  const std::vector<std::string> expected = {"   Width of the flange", "     of the beam",
                                             "     Symbol: bf", "     Value: four hundred",
                                             "       millimetres wide"};
  EXPECT_EQ(partLines(part, 24), expected);
  const std::vector<std::string> columns = partLines(part, 120);
  ASSERT_EQ(columns.size(), 3U);
  EXPECT_EQ(columns[2].find("beyond"), std::string::npos);
}

// A table without a header has no columns to write its rows in: it is left out, but for
// the blank line that sets it apart.
TEST(PlainTextTables, WithoutAHeaderAreLeftOut) {
  SheetPart part;
  part.title = "Table";
  part.paragraphs = {"Text."};
  part.table = SheetTable{{}, {{"x", "y"}}};
  const std::vector<std::string> expected = {"   Text.", ""};
  EXPECT_EQ(partLines(part, 80), expected);
}

// A width no wider than the indent leaves no room even for a column one letter wide.
TEST(PlainTextTables, WithNoRoomLeftAreWrittenARowAtATime) {
  SheetPart part;
  part.title = "T";
  part.table = SheetTable{{"x"}, {{"y"}}};
  const std::vector<std::string> columns = {"   x", "   -", "   y"};
  EXPECT_EQ(partLines(part, 4), columns);
  EXPECT_EQ(partLines(part, 3), std::vector<std::string>{"   y"});
}

// A row may hold fewer cells than the header: the missing ones are empty, in columns and
// when the table is written a row at a time.
TEST(PlainTextTables, RowsShorterThanTheHeaderHaveEmptyCells) {
  SheetPart part;
  part.title = "Table";
  part.table = SheetTable{{"Quantity", "Symbol", "Value"}, {{"Area", "As"}, {"Depth"}}};
  const std::vector<std::string> columns = {
      "   Quantity  Symbol  Value", "   --------  ------  -----", "   Area      As", "   Depth"};
  EXPECT_EQ(partLines(part, 80), columns);
  const std::vector<std::string> stacked = {"   Area", "     Symbol: As", "   Depth"};
  EXPECT_EQ(partLines(part, 12), stacked);
}

// A column with no header and no text takes no room: 3 + 4 + 2 + 0 = 9 columns fit in 9.
TEST(PlainTextTables, AnEmptyColumnTakesNoRoom) {
  SheetPart part;
  part.title = "Table";
  part.table = SheetTable{{"Name", ""}, {{"ab", ""}}};
  const std::vector<std::string> expected = {"   Name", "   ----", "   ab"};
  EXPECT_EQ(partLines(part, 9), expected);
}

// --- Whole sheets at the widths the faces use

struct WidthRow {
  const char* name;
  SectionInputs inputs;
};

// A worked section's row, its inputs from the reference sections.
WidthRow worked(const char* name) {
  return {name, test::referenceSection(name).inputs};
}

class PlainTextWidthTest : public testing::TestWithParam<WidthRow> {};
class PlainTextContentTest : public testing::TestWithParam<WidthRow> {};

// Every line keeps to the width unless it holds a single word too long for it.
TEST_P(PlainTextWidthTest, NoLinePassesTheWidthWhereWordsAllow) {
  const CalculationSheet sheet = sheetOf(GetParam().inputs);
  for (const std::size_t width : {std::size_t{40}, kCopyWidth, std::size_t{80}}) {
    for (const std::string& line : test::physicalLines(sheetPlainText(sheet, kStamp, width))) {
      // A check's word and its blanks stand before its text like an indent.
      const std::size_t start =
          test::startsWithAny(line.substr(std::min<std::size_t>(2, line.size())),
                              test::kVerdictWords)
              ? test::kCheckTextColumn
              : test::indentOf(line);
      const std::string text = line.substr(std::min(start, line.size()));
      const bool oneWord = text.find(' ') == std::string::npos;
      EXPECT_TRUE(test::codePoints(line) <= width || oneWord) << width << ": " << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
    }
  }
}

// Undoing the wrapping gives the same lines at any width: nothing is lost or reordered.
TEST_P(PlainTextContentTest, SaysTheSameAtEveryWidthItsTablesFit) {
  const CalculationSheet sheet = sheetOf(GetParam().inputs);
  const std::vector<std::string> wide = test::logicalLines(sheetPlainText(sheet, kStamp, 10000));
  EXPECT_EQ(test::logicalLines(sheetPlainText(sheet, kStamp, 80)), wide);
  EXPECT_EQ(test::logicalLines(sheetPlainText(sheet, kStamp, kCopyWidth)), wide);
  EXPECT_EQ(test::logicalLines(sheetPlainText(sheet, kStamp, 78)), wide);
}

// Everything the sheet holds is in the text: each part, step, line, paragraph, bullet
// and table row.
TEST_P(PlainTextContentTest, HoldsEverythingTheSheetHolds) {
  const CalculationSheet sheet = sheetOf(GetParam().inputs);
  std::vector<std::string> expected = {sheet.title, sheet.subject, "tbeam 9.9.9 · 2000-01-01"};
  for (const TitleBlockField& field : sheet.titleBlock) {
    std::string line = field.label + ":";
    line.append(test::kTitleValueColumn - test::codePoints(line), ' ');
    line += field.value;
    expected.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
  }
  expected.push_back("Result: " + sheet.outcome);
  if (!sheet.checksSummary.empty()) {
    expected.push_back("Checks:");
  }
  for (const SummaryCheck& check : sheet.checksSummary) {
    std::string word = verdictWord(check.verdict);
    word.append(test::kCheckTextColumn - 2 - word.size(), ' ');
    expected.push_back(word + check.text);
  }
  for (const std::string& note : sheet.summaryNotes) {
    expected.push_back("Note: " + note);
  }
  int number = 0;
  for (const SheetPart& part : sheet.parts) {
    expected.push_back(std::to_string(++number) + " " + part.title);
    expected.insert(expected.end(), part.paragraphs.begin(), part.paragraphs.end());
    for (const std::string& bullet : part.bullets) {
      expected.push_back("- " + bullet);
    }
    if (part.table) {
      expected.push_back(test::joinedCells(part.table->header));
      for (const std::vector<std::string>& row : part.table->rows) {
        expected.push_back(test::joinedCells(row));
      }
    }
    int step = 0;
    for (const SheetStep& each : part.steps) {
      expected.push_back(std::to_string(number) + "." + std::to_string(++step) + " " + each.title +
                         (each.clause.empty() ? "" : " [" + each.clause + "]"));
      expected.insert(expected.end(), each.lines.begin(), each.lines.end());
    }
  }
  std::vector<std::string> lines;
  for (const std::string& line : test::logicalLines(sheetPlainText(sheet, kStamp, 80))) {
    lines.push_back(line.substr(test::indentOf(line)));
  }
  EXPECT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < std::min(lines.size(), expected.size()); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  }
}

// The worked sections, a transition and a section without values.
const WidthRow kContentRows[] = {
    worked("WorkedBlockWithinTheFlange"),
    worked("WorkedBlockReachesIntoTheWeb"),
    worked("WorkedCompressionSteelBelowTheAxis"),
    worked("WorkedOverReinforced"),
    {"Transition", {250, 60, 150, 40, 157, 450, 1800, 400, 20}},
    {"Refused", {150, 50, 100, 40, 0, 0, 982, 400, 20}},
};

INSTANTIATE_TEST_SUITE_P(Sections, PlainTextContentTest, testing::ValuesIn(kContentRows),
                         test::RowName{});

// Those, and inputs whose texts are as long as numbers get.
const WidthRow kWidthRows[] = {
    worked("WorkedBlockWithinTheFlange"),
    worked("WorkedBlockReachesIntoTheWeb"),
    worked("WorkedCompressionSteelBelowTheAxis"),
    worked("WorkedOverReinforced"),
    {"Refused", {150, 50, 100, 40, 0, 0, 982, 400, 20}},
    {"LongestInputs",
     {-1.2345678901234567e-300, -2.2250738585072014e-308, -1.7976931348623157e308,
      -4.9406564584124654e-324, -1.2345678901234567e+300, 1.2345678901234567e+300,
      -1.2345678901234567e+300, -1.2345678901234567e+300, -1.2345678901234567e+300}},
    {"HugeButSolved", {4e12, 1e12, 2e12, 3e11, 2e13, 4.5e12, 9.82e13, 400, 25}},
    {"TinyButSolved", {4e-6, 1e-6, 2e-6, 3e-7, 2e-11, 4.5e-6, 9.82e-11, 400, 25}},
};

INSTANTIATE_TEST_SUITE_P(Sections, PlainTextWidthTest, testing::ValuesIn(kWidthRows),
                         test::RowName{});

}  // namespace
}  // namespace tbeam
