#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading tbeam-calc's output back in the tests: CSV with the program's own reader (its
// quoting rules are tested on their own), JSON Lines with a small strict parser here.
namespace tbeam::test {

using CsvRows = std::vector<std::vector<std::string>>;
CsvRows parseCsv(std::string_view text);

// CSV output read back by column name; a name the header lacks fails the test.
struct CsvTable {
  CsvRows rows;

  CsvTable() = default;
  explicit CsvTable(std::string_view text) : rows(parseCsv(text)) {}
  std::size_t column(std::string_view name) const;
  // Of the data row numbered from 1.
  const std::string& at(std::size_t row, std::string_view name) const;
  double number(std::size_t row, std::string_view name) const;
};

struct JsonValue {
  enum class Kind { Null, Number, String, Boolean } kind = Kind::Null;
  std::string text;  // a number's digits as written, or the string's contents
  bool boolean = false;
};
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

// One flat object, keys in their order; fails the test on anything else.
JsonObject parseJsonObject(std::string_view line);
std::vector<JsonObject> parseJsonLines(std::string_view text);

// The double a number's text reads as, by std::from_chars; fails the test when it is not
// one whole number.
double numberOf(std::string_view text);

}  // namespace tbeam::test
