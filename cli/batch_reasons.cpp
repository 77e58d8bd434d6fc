#include "cli/batch_reasons.h"

#include <string>
#include <string_view>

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

}  // namespace tbeam
