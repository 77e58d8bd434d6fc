// The sheet's side file beside default.txt: its key = value lines, what reads and what does
// not, what a rewrite keeps of a file a person has edited, and the file on disk.

#include "defaults/sheet_fields_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/defaults/defaults_test_support.h"
#include "tests/support/row_name.h"

namespace tbeam::test {
namespace {

namespace keys = sheet_keys;

SheetFields read(std::string_view text) {
  return SheetFields::fromFileText(text);
}

// --- Values that read back as they were set

struct ValueRow {
  const char* name;
  std::string value;
  std::string line;  // as written in the file
};

class SheetFieldsValueTest : public testing::TestWithParam<ValueRow> {};

TEST_P(SheetFieldsValueTest, IsWrittenAsItsLineAndReadsBackTheSame) {
  SheetFields fields;
  fields.setText(keys::kProject, GetParam().value);

  const std::string text = fields.fileText();
  const std::size_t start = text.find('\n') + 1;
  EXPECT_EQ(text.substr(start), GetParam().line + "\n");
  EXPECT_EQ(read(text).text(keys::kProject), GetParam().value);
}

const ValueRow kValueRows[] = {
    {"PlainWords", "Riverside offices", "project = Riverside offices"},
    {"Utf8Letters", "Bürohaus Süd · Ø 12", "project = Bürohaus Süd · Ø 12"},
    {"AnEqualsSignAndAHash", "a = b # c", "project = a = b # c"},
    {"ABackslash", "C:\\jobs\\14", "project = C:\\\\jobs\\\\14"},
    {"LineEnds", "one\ntwo\r\nthree", "project = one\\ntwo\\r\\nthree"},
    {"ATab", "a\tb", "project = a\\tb"},
    {"OtherControlCharacters", std::string("a\x01z\x7F", 4), "project = a\\x01z\\x7F"},
    {"Empty", "", "project = "},
};

INSTANTIATE_TEST_SUITE_P(Values, SheetFieldsValueTest, testing::ValuesIn(kValueRows), RowName{});

TEST(SheetFieldsTest, ANewFileSaysWhatItIsAndListsItsKeysInTheOrderSet) {
  SheetFields fields;
  fields.setText(keys::kMember, "B-14");
  fields.setText(keys::kProject, "Riverside offices");
  fields.setNumbers(keys::kViewSize, {1000, 820});

  EXPECT_EQ(fields.fileText(),
            "# tbeam: the calculation sheet's fields, beside default.txt\n"
            "member = B-14\n"
            "project = Riverside offices\n"
            "view_size = 1000 820\n");
}

TEST(SheetFieldsTest, BlanksAtTheEndsOfAValueAreNotKept) {
  SheetFields fields;
  fields.setText(keys::kMember, "  B-14\t ");

  EXPECT_EQ(fields.text(keys::kMember), "B-14");
  EXPECT_EQ(read(fields.fileText()).text(keys::kMember), "B-14");
}

TEST(SheetFieldsTest, TextThatIsNotUtf8IsSetWithReplacementCharacters) {
  SheetFields fields;
  fields.setText(keys::kMember, "B\xFF-14\xC3");

  EXPECT_EQ(fields.text(keys::kMember), "B\xEF\xBF\xBD-14\xEF\xBF\xBD");
  EXPECT_EQ(read(fields.fileText()).text(keys::kMember), fields.text(keys::kMember));
}

// --- Reading what a person may have written

TEST(SheetFieldsTest, BlanksAroundTheEqualsSignCrLfAndAByteOrderMarkAreAllowed) {
  const SheetFields fields =
      read("\xEF\xBB\xBFmember=B-14\r\n\t project \t=\t Riverside  \r\nrevision =\n");

  EXPECT_EQ(fields.text(keys::kMember), "B-14");
  EXPECT_EQ(fields.text(keys::kProject), "Riverside");
  EXPECT_EQ(fields.text(keys::kRevision), "");
  EXPECT_EQ(fields.text(keys::kMadeBy), std::nullopt);
}

TEST(SheetFieldsTest, TheFirstOfAKeyGivenTwiceCountsAndIsTheOneSet) {
  SheetFields fields = read("member = B-1\nmember = B-2\n");
  EXPECT_EQ(fields.text(keys::kMember), "B-1");

  fields.setText(keys::kMember, "B-3");

  EXPECT_EQ(fields.fileText(), "member = B-3\nmember = B-2\n");
}

struct UnreadableRow {
  const char* name;
  std::string line;
};

class SheetFieldsUnreadableTest : public testing::TestWithParam<UnreadableRow> {};

// Such a value counts as not given, the line stays as it was, and setting the key mends it.
TEST_P(SheetFieldsUnreadableTest, GivesNothingStaysAsItWasAndIsReplacedWhenSet) {
  const std::string text = "member = B-14\n" + GetParam().line + "\nrevision = C\n";
  SheetFields fields = read(text);

  EXPECT_EQ(fields.text(keys::kProject), std::nullopt);
  EXPECT_EQ(fields.text(keys::kMember), "B-14");
  EXPECT_EQ(fields.text(keys::kRevision), "C");
  EXPECT_EQ(fields.fileText(), text);

  fields.setText(keys::kProject, "Mended");
  EXPECT_EQ(fields.fileText(), "member = B-14\nproject = Mended\nrevision = C\n");
}

const UnreadableRow kUnreadableRows[] = {
    {"NotUtf8", "project = B\xFF"},
    {"AnOverlongUtf8Form", "project = \xC0\xAF"},
    {"AnEscapedByteThatIsNotUtf8", "project = \\xFF"},
    {"AnUnknownEscape", "project = a\\q"},
    {"AHalfHexEscape", "project = a\\x4"},
    {"ABackslashAtTheEnd", "project = a\\"},
    {"ARawControlCharacter", std::string("project = a\x01z", 13)},
};

INSTANTIATE_TEST_SUITE_P(Values, SheetFieldsUnreadableTest, testing::ValuesIn(kUnreadableRows),
                         RowName{});

// A person's comments, blank lines, keys of a later version and lines that are no key = value
// survive a rewrite in their places; an unchanged value keeps its line exactly.
TEST(SheetFieldsTest, ARewriteKeepsEverythingItDoesNotChange) {
  const std::string text =
      "# my beam\n"
      "\n"
      "project=Riverside\n"
      "mu = 150  # from the frame\n"
      "not a key line\n"
      "bad key! = 1\n"
      "member = B-14\n";
  SheetFields fields = read(text);

  fields.setText(keys::kProject, "Riverside");
  EXPECT_EQ(fields.fileText(), text);

  fields.setText(keys::kMember, "B-15");
  fields.setText(keys::kRevision, "A");
  EXPECT_EQ(fields.fileText(),
            "# my beam\n"
            "\n"
            "project=Riverside\n"
            "mu = 150  # from the frame\n"
            "not a key line\n"
            "bad key! = 1\n"
            "member = B-15\n"
            "revision = A\n");
  EXPECT_EQ(fields.text("mu"), "150  # from the frame");
}

TEST(SheetFieldsTest, AFileWithoutALastLineEndReadsItsLastLine) {
  EXPECT_EQ(read("member = B-14").text(keys::kMember), "B-14");
}

struct NumbersRow {
  const char* name;
  const char* value;
  std::optional<std::vector<int>> numbers;
};

class SheetFieldsNumbersTest : public testing::TestWithParam<NumbersRow> {};

TEST_P(SheetFieldsNumbersTest, ReadsWholeNumbersSeparatedByBlanks) {
  const SheetFields fields = read(std::string("view_size = ") + GetParam().value + "\n");
  EXPECT_EQ(fields.numbers(keys::kViewSize), GetParam().numbers);
}

const NumbersRow kNumbersRows[] = {
    {"Two", "1000 820", std::vector<int>{1000, 820}},
    {"OneAmongBlanks", "  7\t", std::vector<int>{7}},
    {"Negative", "-5 3", std::vector<int>{-5, 3}},
    {"None", "", std::nullopt},
    {"JoinedByAnX", "1000x820", std::nullopt},
    {"AFraction", "12.5", std::nullopt},
    {"TooLargeForAnInt", "99999999999", std::nullopt},
    {"AWord", "wide", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Values, SheetFieldsNumbersTest, testing::ValuesIn(kNumbersRows),
                         RowName{});

TEST(SheetFieldsTest, NumbersAreWrittenSeparatedByABlank) {
  SheetFields fields;
  fields.setNumbers(keys::kViewPanes, {300, 480});
  EXPECT_EQ(fields.text(keys::kViewPanes), "300 480");
}

// --- The calculation view's choices

TEST(SheetChoicesTest, AFileWithoutThemGivesSiTheProgramsRulesAndNoMoment) {
  const SheetChoices choices = sheetChoicesOf(read("# older\nmember = B-14\nview_size = 1 2\n"));

  EXPECT_EQ(choices.units, UnitSystem::Si);
  EXPECT_EQ(choices.rules, RulesChoice::Program);
  EXPECT_EQ(choices.Mu, std::nullopt);
}

TEST(SheetChoicesTest, AreWrittenUnderTheirKeysAfterTheOtherLinesAndReadBack) {
  SheetFields fields = read("# mine\nmember = B-14\n");
  const SheetChoices choices{UnitSystem::UsCustomary, RulesChoice::Code,
                             MomentEntry{550, Unit::KipFoot}};

  setSheetChoices(fields, choices);

  EXPECT_EQ(fields.fileText(),
            "# mine\nmember = B-14\nunits = us\nprofile = aci318-19\nmu = 550 kip-ft\n");
  EXPECT_EQ(sheetChoicesOf(read(fields.fileText())), choices);
}

TEST(SheetChoicesTest, NoMomentIsAnEmptyValueAndTheProgramsRulesAreNamed) {
  SheetFields fields = read("units = us\nprofile = aci318-19\nmu = 550 kip-ft\n");

  setSheetChoices(fields, SheetChoices{});

  EXPECT_EQ(fields.fileText(), "units = si\nprofile = program\nmu = \n");
  EXPECT_EQ(sheetChoicesOf(fields), SheetChoices{});
}

// The moment keeps the digits it was typed with: 0.1 + 0.2 is not written as 0.3.
TEST(SheetChoicesTest, AMomentIsWrittenWithTheShortestDigitsThatReadBackExactly) {
  const double sum = 0.1 + 0.2;
  const MomentEntry moment{sum, Unit::KilonewtonMetre};

  EXPECT_EQ(momentEntryText(moment), "0.30000000000000004 kN-m");
  EXPECT_EQ(readMomentEntry(momentEntryText(moment)), moment);
  EXPECT_EQ(momentEntryText({745.25, Unit::KipInch}), "745.25 kip-in");
}

struct ChoiceRow {
  const char* name;
  std::string text;  // the side file
  SheetChoices expected;
};

class SheetChoicesReadingTest : public testing::TestWithParam<ChoiceRow> {};

// A value a person mistyped or another program planted is taken as not given, as a title
// field's is: the choice falls back to its default, and nothing stops.
TEST_P(SheetChoicesReadingTest, GivesWhatReadsAndTheDefaultForWhatDoesNot) {
  EXPECT_EQ(sheetChoicesOf(read(GetParam().text)), GetParam().expected);
}

const MomentEntry k120kNm{120, Unit::KilonewtonMetre};

const ChoiceRow kChoiceRows[] = {
    {"UsUnits", "units = us\n", {UnitSystem::UsCustomary, RulesChoice::Program, {}}},
    {"TheUsProfilesNameIsTheCode",
     "profile = aci318-19-us\n",
     {UnitSystem::Si, RulesChoice::Code, {}}},
    {"BlanksAroundAMoment",
     "mu =  120 \t kN-m  \n",
     {UnitSystem::Si, RulesChoice::Program, k120kNm}},
    {"AMomentInKipInches",
     "mu = 1e3 kip-in\n",
     {UnitSystem::Si, RulesChoice::Program, MomentEntry{1000, Unit::KipInch}}},
    {"AZeroMoment",
     "mu = 0 kN-m\n",
     {UnitSystem::Si, RulesChoice::Program, MomentEntry{0, Unit::KilonewtonMetre}}},
    {"UnknownUnits",
     "units = imperial\nmu = 120 kN-m\n",
     {UnitSystem::Si, RulesChoice::Program, k120kNm}},
    {"UnitsInCapitals", "units = US\n", {}},
    {"UnknownProfile", "profile = eurocode\n", {}},
    {"AMomentWithoutAUnit", "mu = 120\n", {}},
    {"AMomentInALengthUnit", "mu = 120 mm\n", {}},
    {"AMomentInAnUnknownUnit", "mu = 120 kNm\n", {}},
    {"ANegativeMoment", "mu = -120 kN-m\n", {}},
    {"ANotANumberMoment", "mu = nan kN-m\n", {}},
    {"AnInfiniteMoment", "mu = inf kN-m\n", {}},
    {"AMomentBeyondADouble", "mu = 1e400 kN-m\n", {}},
    {"AMomentWithADecimalComma", "mu = 120,5 kN-m\n", {}},
    {"AMomentWithTwoNumbers", "mu = 120 130 kN-m\n", {}},
    {"AMomentThatIsNotUtf8", "mu = 120 kN-m\xFF\n", {}},
    {"AMomentWithAControlCharacter", std::string("mu = 12\x01 kN-m\n"), {}},
    {"TheFirstOfAKeyGivenTwice",
     "units = us\nunits = si\n",
     {UnitSystem::UsCustomary, RulesChoice::Program, {}}},
};

INSTANTIATE_TEST_SUITE_P(Values, SheetChoicesReadingTest, testing::ValuesIn(kChoiceRows),
                         RowName{});

TEST(SheetFieldsTest, TheSideFileStandsBesideTheDefaultsFile) {
  EXPECT_EQ(sheetFieldsFileBeside("default.txt"), fs::path("default.sheet.txt"));
  EXPECT_EQ(sheetFieldsFileBeside("/data/tbeam/default.txt"),
            fs::path("/data/tbeam/default.sheet.txt"));
  EXPECT_EQ(sheetFieldsFileBeside("beam"), fs::path("beam.sheet"));
}

// --- The file on disk

class SheetFieldsFileTest : public InOwnFolder<> {
 protected:
  const fs::path side_ = folder_.path() / "default.sheet.txt";
};

TEST_F(SheetFieldsFileTest, AMissingFileGivesNoFields) {
  const SheetFieldsLoad loaded = loadSheetFields(side_);
  EXPECT_EQ(loaded.status, SheetFieldsStatus::Missing);
  EXPECT_EQ(loaded.fields, SheetFields());
}

TEST_F(SheetFieldsFileTest, ASavedFileLoadsWithTheSameFieldsAndLeavesNothingElse) {
  SheetFields fields;
  fields.setText(keys::kMember, "B-14");
  fields.setNumbers(keys::kViewSize, {900, 700});

  const SaveResult saved = saveSheetFields(fields, side_);

  ASSERT_TRUE(saved.ok) << saved.message;
  const SheetFieldsLoad loaded = loadSheetFields(side_);
  EXPECT_EQ(loaded.status, SheetFieldsStatus::Loaded);
  EXPECT_EQ(loaded.fields.text(keys::kMember), "B-14");
  EXPECT_EQ(loaded.fields.numbers(keys::kViewSize), (std::vector<int>{900, 700}));
  EXPECT_EQ(namesIn(folder_.path()), Names{"default.sheet.txt"});
}

TEST_F(SheetFieldsFileTest, AReadOnlyFileIsNotReplaced) {
  writeBytes(side_, "member = B-1\n");
  ASSERT_EQ(::chmod(side_.c_str(), 0444), 0);
  SheetFields fields;
  fields.setText(keys::kMember, "B-2");

  const SaveResult saved = saveSheetFields(fields, side_);

  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.message, "default.sheet.txt is read-only");
  EXPECT_EQ(readBytes(side_), "member = B-1\n");
}

TEST_F(SheetFieldsFileTest, AFolderInItsPlaceIsUnreadable) {
  fs::create_directory(side_);
  const SheetFieldsLoad loaded = loadSheetFields(side_);
  EXPECT_EQ(loaded.status, SheetFieldsStatus::Unreadable);
  EXPECT_EQ(loaded.message, "default.sheet.txt is not a regular file");
}

// A pipe with no writer would block an ordinary read for ever.
TEST_F(SheetFieldsFileTest, APipeInItsPlaceIsUnreadableAtOnce) {
  ASSERT_EQ(::mkfifo(side_.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();

  const SheetFieldsLoad loaded = loadSheetFields(side_);

  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(loaded.status, SheetFieldsStatus::Unreadable);
  EXPECT_EQ(loaded.message, "default.sheet.txt is not a regular file");
}

TEST_F(SheetFieldsFileTest, AFileLargerThanTheLimitIsUnreadableAndOneAtItIsRead) {
  const std::string line = "member = B-14\n";
  std::string text = line + std::string(kSheetFieldsLimit - line.size(), '#');
  writeBytes(side_, text);
  EXPECT_EQ(loadSheetFields(side_).fields.text(keys::kMember), "B-14");

  writeBytes(side_, text + "#");
  const SheetFieldsLoad loaded = loadSheetFields(side_);
  EXPECT_EQ(loaded.status, SheetFieldsStatus::Unreadable);
  EXPECT_EQ(loaded.message, "default.sheet.txt is larger than 256 KiB");
  EXPECT_EQ(loaded.fields, SheetFields());
}

}  // namespace
}  // namespace tbeam::test
