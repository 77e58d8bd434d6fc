#include "report/plain_text.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

#include "report/quantity_text.h"

namespace tbeam {

namespace {

constexpr std::size_t kHang = 2;  // how much deeper a wrapped line goes on
constexpr std::size_t kGap = 2;   // blanks between two columns of a table
constexpr std::size_t kBodyIndent = 3;
constexpr std::size_t kStepLineIndent = 7;
constexpr std::size_t kVerdictWidth = 16;  // "not applicable" and two blanks

// Code points, not bytes: the columns line up in a monospaced font.
std::size_t displayWidth(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

std::size_t roomAfter(std::size_t width, std::size_t used) {
  return width > used ? width - used : 1;
}

// The words of a text, each unit kept with the number before it: the pieces a line may
// break between.
std::vector<std::string> breakableChunks(std::string_view text) {
  std::vector<std::string> chunks;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    if (!chunks.empty() && keepsWithWordBefore(chunks.back(), word)) {
      chunks.back().append(" ").append(word);
    } else if (!word.empty()) {
      chunks.emplace_back(word);
    }
    start = end + 1;
  }
  return chunks;
}

// Lines of at most first code points, then of at most rest; one empty line for no text.
std::vector<std::string> wrapped(std::string_view text, std::size_t first, std::size_t rest) {
  std::vector<std::string> lines(1);
  for (const std::string& chunk : breakableChunks(text)) {
    std::string& line = lines.back();
    const std::size_t room = lines.size() == 1 ? first : rest;
    if (line.empty()) {
      line = chunk;
    } else if (displayWidth(line) + 1 + displayWidth(chunk) <= room) {
      line.append(" ").append(chunk);
    } else {
      lines.push_back(chunk);
    }
  }
  return lines;
}

// A row's cell, or an empty one where the row is shorter than the header.
std::string_view cellAt(const std::vector<std::string>& row, std::size_t i) {
  return i < row.size() ? std::string_view(row[i]) : std::string_view();
}

std::size_t longestChunk(std::string_view text) {
  std::size_t longest = 0;
  for (const std::string& chunk : breakableChunks(text)) {
    longest = std::max(longest, displayWidth(chunk));
  }
  return longest;
}

class PlainTextWriter {
 public:
  explicit PlainTextWriter(std::size_t width) : width_(width) {}

  void blankLine() { out_ += '\n'; }

  // text at column indent after lead, its further lines at column continuation.
  void paragraph(std::size_t indent, std::string_view lead, std::string_view text,
                 std::size_t continuation) {
    const std::string start = std::string(indent, ' ') + std::string(lead);
    const std::vector<std::string> lines =
        wrapped(text, roomAfter(width_, displayWidth(start)), roomAfter(width_, continuation));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      line((i == 0 ? start : std::string(continuation, ' ')) + lines[i]);
    }
  }

  void table(const SheetTable& table, std::size_t indent);

  std::string text() && { return std::move(out_); }

 private:
  void line(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    out_ += text;
    out_ += '\n';
  }
  std::vector<std::size_t> columnWidths(const SheetTable& table, std::size_t indent) const;
  void columns(const SheetTable& table, std::size_t indent, const std::vector<std::size_t>& widths);
  void tableRow(const std::vector<std::string>& cells, std::size_t indent,
                const std::vector<std::size_t>& widths);
  void stacked(const SheetTable& table, std::size_t indent);

  std::size_t width_;
  std::string out_;
};

// The widths that fit the table in the line, or none when even the narrowest do not.
std::vector<std::size_t> PlainTextWriter::columnWidths(const SheetTable& table,
                                                       std::size_t indent) const {
  const std::size_t count = table.header.size();
  std::vector<std::size_t> widths(count, 0);
  std::vector<std::size_t> narrowest(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    widths[i] = displayWidth(table.header[i]);
    narrowest[i] = i == 0 ? widths[i] : longestChunk(table.header[i]);
    for (const std::vector<std::string>& row : table.rows) {
      const std::string_view cell = cellAt(row, i);
      widths[i] = std::max(widths[i], displayWidth(cell));
      narrowest[i] = std::max(narrowest[i], i == 0 ? displayWidth(cell) : longestChunk(cell));
    }
  }
  const std::size_t used = indent + kGap * (count - 1);
  const std::size_t room = width_ > used ? width_ - used : 0;
  if (std::accumulate(narrowest.begin(), narrowest.end(), std::size_t{0}) > room) {
    return {};
  }
  while (std::accumulate(widths.begin(), widths.end(), std::size_t{0}) > room) {
    std::size_t widest = 0;  // the first column keeps its width
    for (std::size_t i = count - 1; i > 0; --i) {
      if (widths[i] > narrowest[i] && (widest == 0 || widths[i] > widths[widest])) {
        widest = i;
      }
    }
    --widths[widest];
  }
  return widths;
}

void PlainTextWriter::tableRow(const std::vector<std::string>& cells, std::size_t indent,
                               const std::vector<std::size_t>& widths) {
  std::vector<std::vector<std::string>> pieces;
  std::size_t height = 1;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::string_view cell = cellAt(cells, i);
    pieces.push_back(i == 0 ? std::vector<std::string>{std::string(cell)}
                            : wrapped(cell, widths[i], widths[i]));
    height = std::max(height, pieces.back().size());
  }
  for (std::size_t k = 0; k < height; ++k) {
    std::string text(indent, ' ');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::string piece = k < pieces[i].size() ? pieces[i][k] : std::string();
      text += piece;
      text.append(widths[i] - std::min(widths[i], displayWidth(piece)) + kGap, ' ');
    }
    line(std::move(text));
  }
}

void PlainTextWriter::columns(const SheetTable& table, std::size_t indent,
                              const std::vector<std::size_t>& widths) {
  tableRow(table.header, indent, widths);
  std::string rule(indent, ' ');
  for (const std::size_t width : widths) {
    rule.append(width, '-').append(kGap, ' ');
  }
  line(std::move(rule));
  for (const std::vector<std::string>& row : table.rows) {
    tableRow(row, indent, widths);
  }
}

void PlainTextWriter::stacked(const SheetTable& table, std::size_t indent) {
  for (const std::vector<std::string>& row : table.rows) {
    paragraph(indent, "", cellAt(row, 0), indent + kHang);
    for (std::size_t i = 1; i < table.header.size(); ++i) {
      if (!cellAt(row, i).empty()) {
        paragraph(indent + kHang, table.header[i] + ": ", cellAt(row, i), indent + 2 * kHang);
      }
    }
  }
}

void PlainTextWriter::table(const SheetTable& table, std::size_t indent) {
  if (table.header.empty()) {
    return;
  }
  const std::vector<std::size_t> widths = columnWidths(table, indent);
  if (widths.empty()) {
    stacked(table, indent);
  } else {
    columns(table, indent, widths);
  }
}

void appendSteps(PlainTextWriter& out, const SheetPart& part, int number) {
  int stepNumber = 0;
  for (const SheetStep& step : part.steps) {
    std::string heading = std::to_string(number) + "." + std::to_string(++stepNumber) + " ";
    heading += step.title;
    if (!step.clause.empty()) {
      heading += " [" + step.clause + "]";
    }
    out.paragraph(kBodyIndent, "", heading, kBodyIndent + kHang);
    for (const std::string& text : step.lines) {
      out.paragraph(kStepLineIndent, "", text, kStepLineIndent + kHang);
    }
  }
}

void appendPart(PlainTextWriter& out, const SheetPart& part, int number) {
  out.blankLine();
  out.paragraph(0, "", std::to_string(number) + " " + part.title, kHang);
  bool first = true;
  const auto setApart = [&out, &first] {
    if (!first) {
      out.blankLine();
    }
    first = false;
  };
  for (const std::string& paragraph : part.paragraphs) {
    setApart();
    out.paragraph(kBodyIndent, "", paragraph, kBodyIndent);
  }
  if (!part.bullets.empty()) {
    setApart();
    for (const std::string& bullet : part.bullets) {
      out.paragraph(1, "- ", bullet, kBodyIndent);
    }
  }
  if (part.table) {
    setApart();
    out.table(*part.table, kBodyIndent);
  }
  if (!part.steps.empty()) {
    setApart();
    appendSteps(out, part, number);
  }
}

// The title block, a field a line, the values in one column.
void appendTitleBlock(PlainTextWriter& out, const std::vector<TitleBlockField>& fields) {
  std::size_t labelWidth = 0;
  for (const TitleBlockField& field : fields) {
    labelWidth = std::max(labelWidth, displayWidth(field.label) + 2);
  }
  for (const TitleBlockField& field : fields) {
    std::string lead = field.label + ":";
    lead.append(labelWidth - displayWidth(lead), ' ');
    out.paragraph(0, lead, field.value, labelWidth);
  }
}

// "Checks:", then a check a line with its word in a column of its own, then the notes.
void appendChecks(PlainTextWriter& out, const CalculationSheet& sheet) {
  if (sheet.checksSummary.empty()) {
    return;
  }
  out.paragraph(0, "", "Checks:", kHang);
  for (const SummaryCheck& check : sheet.checksSummary) {
    std::string lead = verdictWord(check.verdict);
    lead.append(kVerdictWidth - displayWidth(lead), ' ');
    out.paragraph(kHang, lead, check.text, kHang + kVerdictWidth);
  }
  for (const std::string& note : sheet.summaryNotes) {
    out.paragraph(kHang, "Note: ", note, kHang + displayWidth("Note: "));
  }
}

}  // namespace

std::string sheetPlainText(const CalculationSheet& sheet, const SheetStamp& stamp,
                           std::size_t width) {
  PlainTextWriter out(width);
  out.paragraph(0, "", sheet.title, kHang);
  out.paragraph(0, "", sheet.subject, kHang);
  out.paragraph(0, "", stampLine(stamp), kHang);
  for (const std::string& note : stamp.notes) {
    out.paragraph(0, "", note, kHang);
  }
  appendTitleBlock(out, sheet.titleBlock);
  out.paragraph(0, "Result: ", sheet.outcome, displayWidth("Result: "));
  appendChecks(out, sheet);
  int number = 0;
  for (const SheetPart& part : sheet.parts) {
    appendPart(out, part, ++number);
  }
  return std::move(out).text();
}

}  // namespace tbeam
