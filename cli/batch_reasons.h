#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/csv_reader.h"

// The words of a schedule's reasons: where in the input ("line 12, column 3"), a field
// quoted, and what the reader found wrong with a record.
namespace tbeam {

// Longest piece of a field quoted in a reason.
inline constexpr std::size_t kQuotedLimit = 40;

// A field in double quotes for a one-line reason: cut to kQuotedLimit bytes at a character
// boundary, with "..." when it was cut, line breaks and other control characters as '?'.
std::string quoted(std::string_view field);
// The same without the quotes, for a field that is a name: a beam's mark.
std::string shown(std::string_view field);

std::string linePrefix(std::uint64_t line);                        // "line 12"
std::string columnPrefix(std::uint64_t line, std::size_t column);  // "line 12, column 3"

// What is wrong with the record as read ("line 4: row longer than 1048576 bytes"); empty
// when nothing is.
std::string recordProblem(const CsvRecord& record);

// What a schedule checked against its moments came to, for its summary line.
struct CheckTally {
  std::uint64_t rows = 0, ok = 0, notOk = 0, invalid = 0, unsolved = 0;
  std::optional<double> worstUtilisation;
  std::uint64_t worstLine = 0;
  std::string_view worstMark;  // blanks around it are not shown
};

// "212 beams: 209 OK, 3 NOT OK (worst utilisation 1.07 at B-14), 0 invalid", with ", 2
// without convergence" where some were not solved; the line of the worst where it has no
// mark.
std::string checkTallyText(const CheckTally& tally);

}  // namespace tbeam
