#include "cli/batch_reasons.h"

#include <string>
#include <string_view>

#include "text/fixed_text.h"
#include "text/number_text.h"
#include "text/text_join.h"

namespace tbeam {

std::string shown(std::string_view field) {
  std::string text;
  std::size_t length = field.size();
  if (length > kQuotedLimit) {
    length = kQuotedLimit;
    while (length > 0 && (static_cast<unsigned char>(field[length]) & 0xC0) == 0x80) {
      --length;  // not inside a UTF-8 sequence
    }
  }
  for (const char c : field.substr(0, length)) {
    text.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  }
  text += length < field.size() ? "..." : "";
  return text;
}

std::string quoted(std::string_view field) {
  return joined({"\"", shown(field), "\""});
}

std::string linePrefix(std::uint64_t line) {
  return joined({"line ", decimalText(line)});
}

std::string columnPrefix(std::uint64_t line, std::size_t column) {
  return joined({linePrefix(line), ", column ", decimalText(column + 1)});
}

std::string recordProblem(const CsvRecord& record) {
  switch (record.problem) {
    case CsvProblem::UnclosedQuote:
      return joined({columnPrefix(record.line, record.problemField),
                     ": quoted field not closed before the end of the input"});
    case CsvProblem::TextAfterQuote:
      return joined(
          {columnPrefix(record.line, record.problemField), ": text after the closing quote"});
    case CsvProblem::TooLong:
      return joined({linePrefix(record.line), ": row longer than ",
                     decimalText(CsvReader::kMaxRecordBytes), " bytes"});
    case CsvProblem::TooManyFields:
      return joined(
          {linePrefix(record.line), ": more than ", decimalText(CsvReader::kMaxFields), " fields"});
    case CsvProblem::None:
      break;
  }
  return {};
}

namespace {

std::string_view withoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string checkTallyText(const CheckTally& tally) {
  std::string worst;
  if (tally.worstUtilisation) {
    const std::string_view mark = withoutBlanks(tally.worstMark);
    worst = joined({" (worst utilisation ", fixedText(*tally.worstUtilisation, 2), " at ",
                    mark.empty() ? linePrefix(tally.worstLine) : shown(mark), ")"});
  }
  std::string summary = joined({decimalText(tally.rows), tally.rows == 1 ? " beam: " : " beams: ",
                                decimalText(tally.ok), " OK, ", decimalText(tally.notOk), " NOT OK",
                                worst, ", ", decimalText(tally.invalid), " invalid"});
  if (tally.unsolved > 0) {
    summary += joined({", ", decimalText(tally.unsolved), " without convergence"});
  }
  return summary;
}

}  // namespace tbeam
