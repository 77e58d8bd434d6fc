#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "engine/section_analysis.h"
#include "engine/section_record.h"

// The columns tbeam-calc writes for a section, in their order, and the value of each:
// one table shared by the CSV and the JSON Lines writers, so the two never differ.
namespace tbeam {

// One value of an output row.
struct Cell {
  enum class Kind {
    Absent,     // empty in CSV, null in JSON
    Number,     // a finite double, written to the last bit
    Integer,    // a count
    Boolean,    // true or false
    Text,       // a string
    Unreadable  // an input field that is not a number: its text in CSV, null in JSON
  };
  Kind kind = Kind::Absent;
  double number = 0;
  long long integer = 0;
  bool boolean = false;
  std::string_view text;

  static Cell absent() { return {}; }
  static Cell of(double x) { return {Kind::Number, x, 0, false, {}}; }
  static Cell count(long long n) { return {Kind::Integer, 0, n, false, {}}; }
  static Cell flag(bool b) { return {Kind::Boolean, 0, 0, b, {}}; }
  static Cell textOf(std::string_view t) { return {Kind::Text, 0, 0, false, t}; }
  static Cell unreadable(std::string_view t) { return {Kind::Unreadable, 0, 0, false, t}; }
};

// The nine inputs under the names the CSV header gives them, in canonical order.
inline constexpr std::array<std::string_view, kInputCount> kInputNames = {
    "bf", "hf", "bw", "dPrime", "AsPrime", "d", "As", "fy", "fc"};

inline constexpr std::size_t kResultColumnCount = 21;
inline constexpr std::array<std::string_view, kResultColumnCount> kResultNames = {
    "status",
    "reason",
    "Mn",
    "failureCondition",
    "passes",
    "c",
    "a",
    "ab",
    "epsT",
    "fs",
    "epsSPrime",
    "fsPrime",
    "Cc",
    "Cs",
    "T",
    "strainClass",
    "phi",
    "phiMn",
    "AsMin",
    "meetsAsMin",
    "meetsStrainLimit"};

// Positions in kResultNames.
enum ResultColumn : std::size_t {
  kStatusColumn,
  kReasonColumn,
  kMnColumn,
  kFailureConditionColumn,
  kPassesColumn,
  kCColumn,
  kAColumn,
  kAbColumn,
  kEpsTColumn,
  kFsColumn,
  kEpsSPrimeColumn,
  kFsPrimeColumn,
  kCcColumn,
  kCsColumn,
  kTColumn,
  kStrainClassColumn,
  kPhiColumn,
  kPhiMnColumn,
  kAsMinColumn,
  kMeetsAsMinColumn,
  kMeetsStrainLimitColumn
};

using ResultCells = std::array<Cell, kResultColumnCount>;

// What became of one section: solved by the engine, refused or unsolved by it, or never
// given to it because its row could not be read (then passes is empty).
struct SectionOutcome {
  SolveStatus status = SolveStatus::InvalidInput;
  std::string_view reason;
  std::optional<int> passes;
  const AnalysisValues* values = nullptr;  // present exactly when solved
};

SectionOutcome outcomeOf(const SectionAnalysis& analysis);
SectionOutcome unreadRow(std::string_view reason);

// "solved", "invalid" or "no-convergence".
std::string_view statusText(SolveStatus status);

ResultCells resultCells(const SectionOutcome& outcome);
// The same cells written in place, every one of them.
void fillResultCells(const SectionOutcome& outcome, std::span<Cell, kResultColumnCount> cells);

}  // namespace tbeam
