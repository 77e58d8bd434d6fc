#include "tests/cli/output_parsing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

#include "cli/byte_stream.h"
#include "cli/csv_reader.h"

namespace tbeam::test {

CsvRows parseCsv(std::string_view text) {
  StringSource source(text);
  CsvReader reader(source);
  CsvRecord record;
  CsvRows rows;
  while (reader.next(record)) {
    EXPECT_EQ(record.problem, CsvProblem::None) << "output line " << record.line;
    std::vector<std::string>& row = rows.emplace_back();
    for (std::size_t i = 0; i < record.fieldCount(); ++i) {
      row.emplace_back(record.field(i));
    }
  }
  return rows;
}

namespace {

class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  JsonObject object() {
    JsonObject result;
    expect('{');
    if (peek() == '}') {
      ++pos_;
    } else {
      do {
        std::string key = string();
        expect(':');
        result.emplace_back(std::move(key), value());
      } while (take(','));
      expect('}');
    }
    EXPECT_EQ(pos_, text_.size()) << "text after the object: " << text_;
    return result;
  }

 private:
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool take(char c) {
    if (peek() != c) {
      return false;
    }
    ++pos_;
    return true;
  }
  void expect(char c) {
    EXPECT_EQ(peek(), c) << "at " << pos_ << " of " << text_;
    ++pos_;
  }
  bool word(std::string_view w) {
    if (text_.substr(pos_, w.size()) != w) {
      return false;
    }
    pos_ += w.size();
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "raw control character in " << text_;
      if (c == '\\') {
        c = text_[pos_++];
        switch (c) {
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case '"':
          case '\\':
          case '/':
            out += c;
            break;
          case 'u': {
            unsigned code = 0;
            std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
            pos_ += 4;
            EXPECT_LT(code, 0x80U) << "only ASCII controls are escaped";
            out += static_cast<char>(code);
            break;
          }
          default:
            ADD_FAILURE() << "bad escape in " << text_;
        }
      } else {
        out += c;
      }
    }
    expect('"');
    return out;
  }

  JsonValue value() {
    JsonValue v;
    if (peek() == '"') {
      v.kind = JsonValue::Kind::String;
      v.text = string();
    } else if (word("null")) {
      v.kind = JsonValue::Kind::Null;
    } else if (word("true")) {
      v.kind = JsonValue::Kind::Boolean;
      v.boolean = true;
    } else if (word("false")) {
      v.kind = JsonValue::Kind::Boolean;
    } else {
      v.kind = JsonValue::Kind::Number;
      const std::size_t start = pos_;
      while (pos_ < text_.size() &&
             std::string_view("+-0123456789.eE").find(text_[pos_]) != std::string_view::npos) {
        ++pos_;
      }
      v.text = std::string(text_.substr(start, pos_ - start));
      EXPECT_FALSE(v.text.empty()) << "no value at " << start << " of " << text_;
    }
    return v;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

JsonObject parseJsonObject(std::string_view line) {
  return JsonParser(line).object();
}

std::vector<JsonObject> parseJsonLines(std::string_view text) {
  std::vector<JsonObject> objects;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_NE(end, std::string_view::npos) << "the last line has no line feed";
    objects.push_back(parseJsonObject(text.substr(0, end)));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return objects;
}

double numberOf(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size())
      << "not a number: \"" << text << "\"";
  return value;
}

std::size_t CsvTable::column(std::string_view name) const {
  const auto found = std::find(rows.at(0).begin(), rows.at(0).end(), name);
  EXPECT_NE(found, rows.at(0).end()) << "no column " << name;
  return static_cast<std::size_t>(found - rows.at(0).begin());
}

const std::string& CsvTable::at(std::size_t row, std::string_view name) const {
  return rows.at(row).at(column(name));
}

double CsvTable::number(std::size_t row, std::string_view name) const {
  return numberOf(at(row, name));
}

}  // namespace tbeam::test
