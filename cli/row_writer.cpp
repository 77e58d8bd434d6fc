#include "cli/row_writer.h"

#include <charconv>
#include <cmath>
#include <span>
#include <string>

#include "text/number_text.h"
#include "text/text_join.h"

namespace tbeam {

namespace {

bool needsQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') {
      return true;
    }
  }
  return false;
}

// Length of the well-formed UTF-8 sequence at the start of text, 0 when it is not one:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

void putJsonEscape(OutputBuffer& out, unsigned char c) {
  switch (c) {
    case '"':
      out.put("\\\"");
      return;
    case '\\':
      out.put("\\\\");
      return;
    case '\n':
      out.put("\\n");
      return;
    case '\r':
      out.put("\\r");
      return;
    case '\t':
      out.put("\\t");
      return;
    default:
      break;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  out.put("\\u00");
  out.put(kHex[c >> 4]);
  out.put(kHex[c & 0xF]);
}

// Appends to a string it does not own.
class AppendSink final : public ByteSink {
 public:
  explicit AppendSink(std::string& text) : text_(text) {}
  bool writeAll(std::string_view text) override {
    text_.append(text);
    return true;
  }

 private:
  std::string& text_;
};

}  // namespace

void OutputBuffer::put(std::string_view text) {
  if (text.size() > buffer_.size() - used_) {
    flush();
    if (text.size() >= buffer_.size()) {
      failed_ = failed_ || !sink_.writeAll(text);
      return;
    }
  }
  text.copy(buffer_.data() + used_, text.size());
  used_ += text.size();
}

void OutputBuffer::putNumber(double x) {
  if (buffer_.size() - used_ < kNumberTextCapacity) {
    flush();
  }
  used_ = static_cast<std::size_t>(writeNumber(buffer_.data() + used_, x) - buffer_.data());
}

void OutputBuffer::putInteger(long long n) {
  std::array<char, 24> text{};
  char* end = std::to_chars(text.data(), text.data() + text.size(), n).ptr;
  put(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

bool OutputBuffer::flush() {
  if (used_ > 0 && !failed_) {
    failed_ = !sink_.writeAll(std::string_view(buffer_.data(), used_));
  }
  used_ = 0;
  return !failed_;
}

void putJsonString(OutputBuffer& out, std::string_view text) {
  out.put('"');
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      std::size_t run = i + 1;
      while (run < text.size()) {
        const auto r = static_cast<unsigned char>(text[run]);
        if (r < 0x20 || r >= 0x80 || r == '"' || r == '\\') {
          break;
        }
        ++run;
      }
      out.put(text.substr(i, run - i));
      i = run;
    } else if (c < 0x80) {
      putJsonEscape(out, c);
      ++i;
    } else if (const std::size_t length = utf8SequenceLength(text.substr(i)); length > 0) {
      out.put(text.substr(i, length));
      i += length;
    } else {
      out.put("\xEF\xBF\xBD");  // U+FFFD REPLACEMENT CHARACTER
      ++i;
    }
  }
  out.put('"');
}

void OutputColumns::TextList::add(std::string_view item) {
  text.append(item);
  ends.push_back(static_cast<std::uint32_t>(text.size()));
}

OutputColumns::OutputColumns() {
  for (const auto& names : {std::span<const std::string_view>(kInputNames),
                            std::span<const std::string_view>(kResultNames)}) {
    for (const std::string_view name : names) {
      addFixed(name);
    }
  }
}

OutputColumns::OutputColumns(std::span<const std::string> fixedNames) {
  for (const std::string& name : fixedNames) {
    addFixed(name);
  }
}

// Letters, digits, brackets and a hyphen: nothing in a key to escape.
void OutputColumns::addFixed(std::string_view name) {
  fixedNames_.add(name);
  fixedKeys_.add(joined({"\"", name, "\":"}));
}

// The key is escaped through a buffer of its own and appended at once.
void OutputColumns::addPassThrough(std::string_view name) {
  passThroughNames_.add(name);
  AppendSink sink(passThroughKeys_.text);
  OutputBuffer key(sink);
  putJsonString(key, name);
  key.put(':');
  key.flush();
  passThroughKeys_.ends.push_back(static_cast<std::uint32_t>(passThroughKeys_.text.size()));
}

RowWriter::RowWriter(OutputBuffer& out, OutputFormat format, bool crlf,
                     const OutputColumns& columns)
    : out_(out), format_(format), crlf_(crlf), columns_(columns) {}

void RowWriter::endLine() {
  out_.put(crlf_ ? "\r\n" : "\n");
}

void RowWriter::csvText(std::string_view text) {
  if (!needsQuotes(text)) {
    out_.put(text);
    return;
  }
  out_.put('"');
  for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos;) {
    out_.put(text.substr(0, quote + 1));
    out_.put('"');
    text.remove_prefix(quote + 1);
  }
  out_.put(text);
  out_.put('"');
}

void RowWriter::writeHeader() {
  if (format_ != OutputFormat::Csv) {
    return;
  }
  bool first = true;
  const auto name = [&](std::string_view text) {
    if (!first) {
      out_.put(',');
    }
    first = false;
    csvText(text);
  };
  for (std::size_t i = 0; i < columns_.passThroughCount(); ++i) {
    name(columns_.passThroughName(i));
  }
  for (std::size_t i = 0; i < columns_.fixedCount(); ++i) {
    name(columns_.fixedName(i));
  }
  endLine();
}

void RowWriter::csvCell(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Absent:
      return;
    case Cell::Kind::Number:
      out_.putNumber(cell.number);
      return;
    case Cell::Kind::Integer:
      out_.putInteger(cell.integer);
      return;
    case Cell::Kind::Boolean:
      out_.put(cell.boolean ? "true" : "false");
      return;
    case Cell::Kind::Text:
    case Cell::Kind::Unreadable:
      csvText(cell.text);
      return;
  }
}

void RowWriter::jsonCell(const Cell& cell) {
  switch (cell.kind) {
    case Cell::Kind::Number:
      if (std::isfinite(cell.number)) {
        out_.putNumber(cell.number);
        return;
      }
      break;  // JSON has no infinities; the engine never gives one
    case Cell::Kind::Integer:
      out_.putInteger(cell.integer);
      return;
    case Cell::Kind::Boolean:
      out_.put(cell.boolean ? "true" : "false");
      return;
    case Cell::Kind::Text:
      putJsonString(out_, cell.text);
      return;
    case Cell::Kind::Absent:
    case Cell::Kind::Unreadable:
      break;
  }
  out_.put("null");
}

void RowWriter::endRow() {
  if (format_ != OutputFormat::Csv) {
    out_.put('}');
  }
  endLine();
}

void RowWriter::finishRow(const InputCells& inputs, const ResultCells& results) {
  writeCells(inputs);
  writeCells(results);
  endRow();
}

void RowWriter::finishRow(std::span<const Cell> cells, std::span<const Column> order) {
  writeCellsOf(order.size(),
               [cells, order](std::size_t i) -> const Cell& { return cells[at(order[i])]; });
  endRow();
}

void RowWriter::writeRow(std::span<const Cell> passThrough, const InputCells& inputs,
                         const ResultCells& results) {
  startRow();
  writeCells(passThrough);
  finishRow(inputs, results);
}

}  // namespace tbeam
