// writeNumber against std::to_chars on tens of millions of doubles of every kind: the
// long run of the everyday test in number_text_test.cpp, with other seeds. Label "long":
//   ctest --test-dir build/dev -L long
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/support/row_name.h"
#include "tests/text/double_kinds.h"

namespace tbeam {
namespace {

// A twentieth in the sanitizer build, everything in the others.
constexpr std::size_t count(std::size_t n) {
  return n / TBEAM_LONG_SHARE;
}

struct KindRow {
  const char* name;
  void (*check)(test::WritingCheck& check);
};

class NumberWritingOfEveryKindAtLength : public testing::TestWithParam<KindRow> {};

TEST_P(NumberWritingOfEveryKindAtLength, GivesTheTextOfToChars) {
  test::WritingCheck check;
  GetParam().check(check);
  EXPECT_TRUE(check.allAgreed());
  RecordProperty("doubles", std::to_string(check.checked()));
}

// Split so that a parallel ctest runs them side by side; about ten million doubles each.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NumberWritingOfEveryKindAtLength,
    testing::Values(
        KindRow{"RandomBitPatterns",
                [](test::WritingCheck& c) { test::randomBitPatterns(count(10'000'000), 101, c); }},
        KindRow{"MoreRandomBitPatterns",
                [](test::WritingCheck& c) { test::randomBitPatterns(count(10'000'000), 102, c); }},
        KindRow{"RandomDecimalsOfOneToSeventeenDigits",
                [](test::WritingCheck& c) { test::randomDecimals(count(8'000'000), 103, c); }},
        KindRow{"PowersOfTenAndTwoAndTheirNeighboursAndEveryLengthOfDecimal",
                [](test::WritingCheck& c) {
                  test::powersAndNeighbours(c);
                  test::digitCountBoundaries(c);
                }},
        KindRow{"SubnormalsAndTheEdgesOfTheRange",
                [](test::WritingCheck& c) { test::subnormalsAndEdges(count(3'000'000), 104, c); }},
        KindRow{"WholeNumbers",
                [](test::WritingCheck& c) {
                  test::wholeNumbers(count(10'000'000), count(1'000'000), 105, c);
                }},
        KindRow{"ValuesWithAFewDecimals",
                [](test::WritingCheck& c) { test::fewDecimals(count(3'000'000), 106, c); }},
        KindRow{"ValuesOfSectionsAndTheirAnalysis",
                [](test::WritingCheck& c) { test::sectionValues(count(200'000), 107, c); }}),
    test::RowName{});

}  // namespace
}  // namespace tbeam
