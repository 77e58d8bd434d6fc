#include "report/sheet_html.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "report/quantity_text.h"

namespace tbeam {

namespace {

// Text escaped, each unit kept on the line of the word before it and never broken at its
// hyphen: a no-break space before it, a word joiner after the hyphen ("168.30 kN-m").
std::string withUnitsKept(std::string_view text) {
  std::string html;
  std::string_view previous;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    const bool unit = isUnitWord(word);
    if (start > 0) {
      html += keepsWithWordBefore(previous, word) && !previous.empty() ? "&nbsp;" : " ";
    }
    const std::string escaped = htmlEscaped(word);
    for (const char ch : escaped) {
      html += ch;
      if (unit && ch == '-') {
        html += "&#8288;";
      }
    }
    previous = word;
    start = end + 1;
  }
  return html;
}

// Appends pieces to an HTML text: markup as it is, text escaped and its units kept.
class HtmlWriter {
 public:
  HtmlWriter& markup(std::string_view piece) {
    html_ += piece;
    return *this;
  }
  HtmlWriter& text(std::string_view piece) {
    html_ += withUnitsKept(piece);
    return *this;
  }
  HtmlWriter& number(std::size_t value) {
    html_ += std::to_string(value);
    return *this;
  }
  // <tag>text</tag>
  HtmlWriter& element(std::string_view tag, std::string_view content) {
    return markup("<").markup(tag).markup(">").text(content).markup("</").markup(tag).markup(">");
  }
  std::string html() && { return std::move(html_); }

 private:
  std::string html_;
};

void appendTable(HtmlWriter& out, const SheetTable& table) {
  out.markup(
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
      "style=\"border-collapse: collapse; border-color: #8c8c8c; margin-top: 4px;\">"
      "<thead><tr>");
  for (const std::string& cell : table.header) {
    out.markup("<th align=\"left\">").text(cell).markup("</th>");
  }
  out.markup("</tr></thead><tbody>");
  for (const std::vector<std::string>& row : table.rows) {
    out.markup("<tr>");
    for (const std::string& cell : row) {
      out.element("td", cell);
    }
    out.markup("</tr>");
  }
  out.markup("</tbody></table>");
}

void appendSteps(HtmlWriter& out, const SheetPart& part, std::size_t number) {
  std::size_t stepNumber = 0;
  for (const SheetStep& step : part.steps) {
    out.markup("<h3>").number(number).markup(".").number(++stepNumber).markup(" ").text(step.title);
    if (!step.clause.empty()) {
      out.markup(" <span style=\"font-weight: normal;\">[").text(step.clause).markup("]</span>");
    }
    out.markup("</h3><p style=\"margin-left: 16px;\">");
    for (std::size_t i = 0; i < step.lines.size(); ++i) {
      out.markup(i > 0 ? "<br/>" : "").text(step.lines[i]);
    }
    out.markup("</p>");
  }
}

void appendPart(HtmlWriter& out, const SheetPart& part, std::size_t number, SheetFigures figures) {
  out.markup("<h2>").number(number).markup(" ").text(part.title).markup("</h2>");
  for (const std::string& paragraph : part.paragraphs) {
    out.element("p", paragraph);
  }
  if (!part.bullets.empty()) {
    out.markup("<ul>");
    for (const std::string& bullet : part.bullets) {
      out.element("li", bullet);
    }
    out.markup("</ul>");
  }
  if (part.figures && figures == SheetFigures::Marked) {
    out.markup("<p align=\"center\">").text(kFiguresMarker).markup("</p>");
  }
  if (part.table) {
    appendTable(out, *part.table);
  }
  appendSteps(out, part, number);
}

// The verdict's word in a span whose class names it and whose colour helps it; the word, not
// the colour, carries it, for black-and-white print and for a screen reader.
void appendVerdict(HtmlWriter& out, CheckVerdict verdict) {
  static constexpr const char* kSpans[] = {
      "<span class=\"verdict verdict-ok\" style=\"color: #1e7b34; font-weight: bold;\">",
      "<span class=\"verdict verdict-not-ok\" style=\"color: #c5221f; font-weight: bold;\">",
      "<span class=\"verdict verdict-not-applicable\" style=\"color: #6b6b6b;\">"};
  out.markup(kSpans[static_cast<int>(verdict)]).text(verdictWord(verdict)).markup("</span>");
}

void appendTitleBlock(HtmlWriter& out, const std::vector<TitleBlockField>& fields) {
  out.markup(
      "<table class=\"title-block\" width=\"100%\" border=\"1\" cellspacing=\"0\" "
      "cellpadding=\"3\" style=\"border-collapse: collapse; border-color: #8c8c8c;\">");
  for (std::size_t i = 0; i < fields.size(); i += 2) {
    out.markup("<tr>");
    for (std::size_t k = i; k < i + 2 && k < fields.size(); ++k) {
      out.markup("<th align=\"left\" width=\"16%\">").text(fields[k].label);
      out.markup("</th><td width=\"34%\">").text(fields[k].value).markup("</td>");
    }
    out.markup("</tr>");
  }
  out.markup("</table>");
}

void appendOutcome(HtmlWriter& out, const CalculationSheet& sheet) {
  out.markup("<p class=\"outcome\"><b>Result:</b> ");
  if (sheet.solved) {
    const CheckVerdict verdict = sheet.passes ? CheckVerdict::Met : CheckVerdict::NotMet;
    const std::size_t word = std::string_view(verdictWord(verdict)).size();
    appendVerdict(out, verdict);
    out.text(std::string_view(sheet.outcome).substr(word));
  } else {
    out.text(sheet.outcome);
  }
  out.markup("</p>");
}

void appendChecks(HtmlWriter& out, const CalculationSheet& sheet) {
  if (sheet.checksSummary.empty()) {
    return;
  }
  out.markup(
      "<table class=\"checks\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>"
      "<th align=\"left\">Check</th><th align=\"left\">Requirement and value</th>"
      "</tr></thead><tbody>");
  for (const SummaryCheck& check : sheet.checksSummary) {
    out.markup("<tr><td>");
    appendVerdict(out, check.verdict);
    out.markup("</td>").element("td", check.text).markup("</tr>");
  }
  out.markup("</tbody></table>");
  for (const std::string& note : sheet.summaryNotes) {
    out.markup("<p class=\"note\">Note: ").text(note).markup("</p>");
  }
}

}  // namespace

std::string htmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += ch;
    }
  }
  return escaped;
}

std::string sheetHtmlBody(const CalculationSheet& sheet, const SheetStamp* stamp,
                          SheetFigures figures) {
  HtmlWriter out;
  out.element("h1", sheet.title).markup("<p>").text(sheet.subject);
  if (stamp) {
    out.markup("<br/>").text(stampLine(*stamp));
    for (const std::string& note : stamp->notes) {
      out.markup("<br/>").text(note);
    }
  }
  out.markup("</p>");
  appendTitleBlock(out, sheet.titleBlock);
  appendOutcome(out, sheet);
  appendChecks(out, sheet);
  std::size_t number = 0;
  for (const SheetPart& part : sheet.parts) {
    appendPart(out, part, ++number, figures);
  }
  return std::move(out).html();
}

std::string sheetHtml(const CalculationSheet& sheet, const SheetStamp* stamp,
                      SheetFigures figures) {
  HtmlWriter out;
  out.markup("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"/>")
      .element("title", sheet.title)
      .markup("</head><body>")
      .markup(sheetHtmlBody(sheet, stamp, figures))
      .markup("</body></html>");
  return std::move(out).html();
}

}  // namespace tbeam
