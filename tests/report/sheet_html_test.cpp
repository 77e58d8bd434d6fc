// The sheet as HTML, which the view, the PDF, the clipboard and a web page show: its
// headings, paragraphs, tables and steps, the figures' marker, the escaping of text, and
// that it is well-formed and fetches nothing.
#include "report/sheet_html.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/sheet_stamp.h"
#include "tests/support/reference_sections.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

// A fixed version and date, so that the expected texts can spell out the stamp's line and do not
// change with the build or the day.
const SheetStamp kStamp{"tbeam", "9.9.9", "2000-01-01", {}};

// Takes the inputs through the real solver and the real calculation, so the tests see a sheet as
// the program makes it. The solve must come first, since calculationOf needs its result beside the
// record.
CalculationSheet sheetOf(const SectionInputs& inputs) {
  SectionRecord s = sectionWith(inputs);
  const SolveResult result = solveSection(s);
  return calculationSheet(calculationOf(s, result));
}

const CalculationSheet& workedSheet() {
  // Built on the first call and then shared by every test that asks for it, hence the const
  // reference. A test that needs other contents makes a sheet of its own.
  static const CalculationSheet sheet =
      sheetOf(test::referenceSection("WorkedBlockWithinTheFlange").inputs);
  return sheet;
}

// Counts pieces that do not overlap, as each search starts after the last find: aa is found twice
// in aaaa, at 0 and at 2. The piece must not be empty, or the search would never move on.
std::size_t count(std::string_view text, std::string_view piece) {
  std::size_t found = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos;
       at = text.find(piece, at + piece.size())) {
    ++found;
  }
  return found;
}

bool holds(std::string_view html, std::string_view piece) {
  return html.find(piece) != std::string_view::npos;
}

// The HTML with its units' no-break spaces as blanks and their word joiners gone, for tests
// of what it says rather than of where its lines may break.
std::string unbroken(std::string_view html) {
  std::string text;
  // The loop has no step of its own: each branch moves past what it has read. So 40.90&nbsp;mm
  // becomes 40.90 mm, and kN-&#8288;m becomes kN-m. Other references, such as &quot;, are copied
  // as they stand.
  for (std::size_t at = 0; at < html.size();) {
    if (html.substr(at, 6) == "&nbsp;") {
      text += ' ';
      at += 6;
    } else if (html.substr(at, 7) == "&#8288;") {
      at += 7;
    } else {
      text += html[at++];
    }
  }
  return text;
}

// --- Well-formed: every element closed in order, text with no raw < or stray &

// The problem found, or "" for none.
std::string tagProblem(std::string_view html, std::size_t& at, std::vector<std::string>& open) {
  // Expects html[at] to be the opening bracket of a tag. If the tag ends, at is left just after
  // it, whatever else is found; open is the stack of elements not yet closed, the innermost last.
  const std::size_t end = html.find('>', at);
  if (end == std::string_view::npos) {
    return "a tag never ends";
  }
  // The tag without its brackets: for <br/> at 0, end is 4 and the tag is the three characters
  // br/.
  const std::string_view tag = html.substr(at + 1, end - at - 1);
  at = end + 1;
  // Searching backwards from position 0 can only match at the start, so this asks whether the tag
  // begins so. The declaration has no closing tag and must not go on the stack.
  if (tag.rfind("!DOCTYPE", 0) == 0) {
    return "";
  }
  if (tag.front() == '/') {
    // Only the innermost open element may be closed. In <p><b>x</p> the stack holds p and b when
    // </p> comes, so the problem reads </p> closes b.
    if (open.empty() || open.back() != tag.substr(1)) {
      return "</" + std::string(tag.substr(1)) + "> closes " +
             (open.empty() ? "nothing" : open.back());
    }
    open.pop_back();
    return "";
  }
  if (count(tag, "\"") % 2 != 0) {
    return "an attribute's quotes do not pair in <" + std::string(tag) + ">";
  }
  // A tag that ends in a slash, such as br/ or the meta tag, closes itself and is not put on the
  // stack. For the others only the name is kept, up to the first blank, because that is all the
  // closing tag repeats.
  if (tag.back() != '/') {
    open.emplace_back(tag.substr(0, tag.find(' ')));
  }
  return "";
}

// The character references the writer uses.
constexpr std::string_view kReferences[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;", "&#8288;"};

// Walks the text once and returns the first problem, or an empty string for none. It knows nothing
// of HTML's own rules: an element without a closing tag must be written with a slash, as in <br/>.
std::string wellFormedProblem(std::string_view html) {
  std::vector<std::string> open;
  for (std::size_t at = 0; at < html.size();) {
    // tagProblem moves at past the whole tag, so this branch does not advance it.
    if (html[at] == '<') {
      if (std::string problem = tagProblem(html, at, open); !problem.empty()) {
        return problem;
      }
    } else if (html[at] == '&') {
      const std::string_view rest = html.substr(at);
      const bool known = std::any_of(std::begin(kReferences), std::end(kReferences),
                                     [rest](std::string_view r) { return rest.rfind(r, 0) == 0; });
      if (!known) {
        return "a stray & at " + std::to_string(at);
      }
      // Only the ampersand is passed; the rest of the reference, such as amp; is then read as
      // ordinary text.
      ++at;
    } else if (html[at] == '>') {
      // The bracket that ends a tag has been passed by tagProblem, so one met here stands in the
      // text and should have been written as &gt;.
      return "a raw > in the text at " + std::to_string(at);
    } else {
      ++at;
    }
  }
  // Reaching the end is not enough: whatever is still on the stack was never closed, and the
  // innermost is named.
  return open.empty() ? "" : "<" + open.back() + "> is never closed";
}

struct DocumentRow {
  const char* name;
  SectionInputs inputs;
};

// A worked section's row, its inputs from the reference sections.
DocumentRow worked(const char* name) {
  return {name, test::referenceSection(name).inputs};
}

class SheetHtmlDocumentTest : public testing::TestWithParam<DocumentRow> {};

TEST_P(SheetHtmlDocumentTest, IsWellFormedWithAndWithoutItsStampAndFigures) {
  const CalculationSheet sheet = sheetOf(GetParam().inputs);
  EXPECT_EQ(wellFormedProblem(sheetHtml(sheet)), "");
  // The stamp is passed by pointer because it may be left out, as in the call above. Together the
  // two calls cover the shortest and the fullest form of each document.
  EXPECT_EQ(wellFormedProblem(sheetHtml(sheet, &kStamp, SheetFigures::Marked)), "");
}

// Nothing to fetch: no script, style sheet, picture, frame or link, no address at all.
TEST_P(SheetHtmlDocumentTest, RefersToNothingOutsideItself) {
  const std::string html = sheetHtml(sheetOf(GetParam().inputs), &kStamp, SheetFigures::Marked);
  // The whole document is searched, its text as well as its tags, so an address written out in a
  // note or a paragraph fails too.
  for (const char* reference : {"<script", "<link", "<img", "<iframe", "<object",
                                "src=", "href=", "url(", "@import", "http:", "https:", "file:"}) {
    EXPECT_FALSE(holds(html, reference)) << reference;
  }
}

// worked runs while the globals are set up, before main, so referenceSection must be able to
// answer that early. The last row is a section that is not solved, whose sheet has other parts.
const DocumentRow kDocumentRows[] = {
    worked("WorkedBlockWithinTheFlange"),
    worked("WorkedBlockReachesIntoTheWeb"),
    worked("WorkedCompressionSteelBelowTheAxis"),
    worked("WorkedOverReinforced"),
    {"Refused", {150, 50, 100, 40, 0, 0, 982, 400, 20}},
};

INSTANTIATE_TEST_SUITE_P(Sections, SheetHtmlDocumentTest, testing::ValuesIn(kDocumentRows),
                         test::RowName{});

// The check is tested itself, since one that found nothing would let every document pass. The last
// case holds a known reference and an element that closes itself, which must both be accepted.
TEST(SheetHtmlTest, WellFormedCheckFindsAnUnclosedElementAndAStrayAmpersand) {
  EXPECT_NE(wellFormedProblem("<p><b>x</p>"), "");
  EXPECT_NE(wellFormedProblem("<p>a & b</p>"), "");
  EXPECT_NE(wellFormedProblem("<p>a > b</p>"), "");
  EXPECT_EQ(wellFormedProblem("<p>a &amp; b<br/></p>"), "");
}

// --- The document around the body

TEST(SheetHtmlTest, DocumentDeclaresItsLanguageCharacterSetAndTitle) {
  const std::string html = sheetHtml(workedSheet(), &kStamp);
  const std::string head =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"/>"
      "<title>Calculation sheet</title></head><body>";

  EXPECT_EQ(html.rfind(head, 0), 0u) << html.substr(0, 200);
  // The two closing tags are seven characters each, hence 14 here and in the length below.
  EXPECT_EQ(html.substr(html.size() - 14), "</body></html>");
  // What lies between the head and the closing tags is exactly the body, so the tests that follow
  // can look at sheetHtmlBody alone.
  EXPECT_EQ(html.substr(head.size(), html.size() - head.size() - 14),
            sheetHtmlBody(workedSheet(), &kStamp));
}

// --- The body: the head, the parts and their pieces

TEST(SheetHtmlTest, HeadGivesTitleSubjectStampAndResult) {
  SheetStamp stamp = kStamp;
  stamp.notes = {"Section from default.txt"};
  // The expected texts below are written with plain blanks and hyphens, so the marks that hold
  // units together are taken out first.
  const std::string body = unbroken(sheetHtmlBody(workedSheet(), &stamp));

  EXPECT_EQ(body.rfind("<h1>Calculation sheet</h1><p>T beam with double rebar: nominal moment "
                       "and strain check<br/>tbeam 9.9.9 · 2000-01-01<br/>Section from "
                       "default.txt</p><table class=\"title-block\"",
                       0),
            0u)
      << body.substr(0, 400);
  // The title block, then the result with its word, then the checks, then the parts.
  const std::size_t title = body.find("<th align=\"left\" width=\"16%\">Project</th>");
  const std::size_t result = body.find(
      "<p class=\"outcome\"><b>Result:</b> <span class=\"verdict verdict-ok\" style=\"color: "
      "#1e7b34; font-weight: bold;\">OK</span>: Mn = 168.30 kN-m, Under-reinforced Section; "
      "tension-controlled, φ = 0.90, φMn = 151.47 kN-m</p><table class=\"checks\"");
  const std::size_t inputs = body.find("<h2>1 Inputs</h2>");
  EXPECT_LT(title, result);
  EXPECT_LT(result, inputs);
  // A heading not found gives npos, the largest value, which would pass the comparison above. A
  // missing title block or result needs no such check: npos is less than nothing and fails there.
  EXPECT_NE(inputs, std::string::npos);
}

// Two fields a row, the last row with one where their number is odd.
TEST(SheetHtmlTest, TitleBlockHasTwoFieldsARow) {
  CalculationSheet sheet;
  sheet.titleBlock = {{"Project", "P"}, {"Job", "J"}, {"By", "B"}};
  const std::string body = sheetHtmlBody(sheet);
  const std::size_t start = body.find("<table class=\"title-block\"");
  const std::size_t end = body.find("</table>", start);
  // The cut below needs a real end, so the test stops here if there is none.
  ASSERT_NE(end, std::string::npos);
  // The cut starts after the bracket that ends the opening tag, so the table's own attributes are
  // not compared. Three fields give two rows: Project and Job, then By alone, with no empty cells
  // to fill the row.
  EXPECT_EQ(body.substr(body.find('>', start) + 1, end - body.find('>', start) - 1),
            "<tr><th align=\"left\" width=\"16%\">Project</th><td width=\"34%\">P</td>"
            "<th align=\"left\" width=\"16%\">Job</th><td width=\"34%\">J</td></tr>"
            "<tr><th align=\"left\" width=\"16%\">By</th><td width=\"34%\">B</td></tr>");
}

// The checks a row each, the verdict's word in a span that names it, then the notes; no
// table at all where there are no checks.
TEST(SheetHtmlTest, ChecksAreARowEachWithTheirVerdictThenTheNotes) {
  CalculationSheet sheet;
  sheet.checksSummary = {
      {CheckVerdict::Met, "a"}, {CheckVerdict::NotMet, "b"}, {CheckVerdict::NotApplicable, "c"}};
  sheet.summaryNotes = {"β1 differs"};
  const std::string body = sheetHtmlBody(sheet);
  EXPECT_TRUE(holds(
      body,
      "<table class=\"checks\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr><th "
      "align=\"left\">Check</th><th align=\"left\">Requirement and value</th></tr></thead><tbody>"
      "<tr><td><span class=\"verdict verdict-ok\" style=\"color: #1e7b34; font-weight: "
      "bold;\">OK</span></td><td>a</td></tr>"
      "<tr><td><span class=\"verdict verdict-not-ok\" style=\"color: #c5221f; font-weight: "
      "bold;\">NOT OK</span></td><td>b</td></tr>"
      "<tr><td><span class=\"verdict verdict-not-applicable\" style=\"color: #6b6b6b;\">not "
      "applicable</span></td><td>c</td></tr></tbody></table><p class=\"note\">Note: β1 "
      "differs</p>"))
      << body;

  // Only the checks are cleared and the note stays in the sheet, yet it must not be written: the
  // notes appear only along with the checks.
  sheet.checksSummary.clear();
  EXPECT_FALSE(holds(sheetHtmlBody(sheet), "class=\"checks\""));
  EXPECT_FALSE(holds(sheetHtmlBody(sheet), "Note:"));
}

TEST(SheetHtmlTest, WithoutAStampTheSubjectStandsAlone) {
  // The paragraph must close straight after the subject, without a line break left over from the
  // stamp.
  EXPECT_TRUE(holds(sheetHtmlBody(workedSheet()),
                    "<p>T beam with double rebar: nominal moment and strain check</p>"));
}

TEST(SheetHtmlTest, PartsAreNumberedHeadings) {
  const std::string body = sheetHtmlBody(workedSheet());
  for (const char* heading :
       {"<h2>1 Inputs</h2>", "<h2>2 Assumptions</h2>", "<h2>3 Scope of the code</h2>",
        "<h2>4 Strains, stresses and forces</h2>", "<h2>5 Steps</h2>", "<h2>6 Results</h2>",
        "<h2>7 Strain check (ACI 318-19)</h2>"}) {
    EXPECT_TRUE(holds(body, heading)) << heading;
  }
  // The count shows that there are no parts beyond the seven listed.
  EXPECT_EQ(count(body, "<h2>"), 7u);
}

TEST(SheetHtmlTest, StepsAreNumberedWithTheirClauseAndTheirLinesBrokenApart) {
  const std::string body = unbroken(sheetHtmlBody(workedSheet()));

  // The step's number is its part's and its own within it, so the second step of part 5 is 5.2.
  // The clause stands inside the heading, and the step's lines share one paragraph, parted by line
  // breaks. The value is rounded from the unrounded product: 0.85 × 48.114 = 40.897 reads 40.90.
  EXPECT_TRUE(holds(body,
                    "<h3>5.2 Depth of the stress block <span style=\"font-weight: normal;\">[ACI "
                    "318-19 22.2.2.4.1, Table 22.2.2.4.3]</span></h3><p style=\"margin-left: "
                    "16px;\">β1 = 0.85 for f'c = 25 MPa ≤ 30 MPa (the program's rule, the same as "
                    "ACI 318-19 Table 22.2.2.4.3)<br/>a = β1·c = 0.85 × 48.114 = 40.90 mm<br/>a ≤ "
                    "hf = 100 mm: the block lies within the flange</p>"));
  // The program's own test has no clause.
  EXPECT_TRUE(holds(body, "<h3>5.8 Failure condition (the program's test)</h3>"));
  EXPECT_EQ(count(body, "<h3>"), 11u);
}

TEST(SheetHtmlTest, TablesHaveAHeaderRowAndOneRowEach) {
  const std::string body = sheetHtmlBody(workedSheet());

  EXPECT_TRUE(holds(body,
                    "<thead><tr><th align=\"left\">Quantity</th><th align=\"left\">Symbol</th>"
                    "<th align=\"left\">Value</th><th align=\"left\">Unit</th></tr></thead>"
                    "<tbody><tr><td>Width of the flange</td><td>bf</td><td>400</td><td>mm</td>"
                    "</tr>"));
  EXPECT_TRUE(holds(body, "<tr><td>εt ≥ 0.004 (9.3.3.1)</td><td>met</td></tr>"));
  // Cells without text are still written, so that each later cell stays under its own header.
  EXPECT_TRUE(holds(body,
                    "<tr><td>Bottom of the block</td><td>40.90</td><td></td><td></td>"
                    "<td></td></tr>"));
  // Six tables: the title block (5 rows, no header), the checks (4), the inputs (9), by depth
  // (6), the results (7), the strain check (8).
  EXPECT_EQ(count(body, "<table "), 6u);
  // One 5 is the title block's rows and the other the header rows of the remaining five tables;
  // the rest are the rows below those headers, 34 in all, which makes 44. A quantity added to one
  // of the tables changes its number here.
  EXPECT_EQ(count(body, "<tr>"), 5u + 5 + 4 + 9 + 6 + 7 + 8);
}

TEST(SheetHtmlTest, BulletsAreAListItemEach) {
  const std::string body = sheetHtmlBody(workedSheet());

  EXPECT_EQ(count(body, "<ul>"), 1u);
  EXPECT_EQ(count(body, "<li>"), 11u);
  EXPECT_TRUE(holds(body,
                    "<li>&quot;Under-reinforced Section&quot; and &quot;Over-reinforded "
                    "Section&quot; are the program's own verdict"));
}

TEST(SheetHtmlTest, EscapesTheMarkupCharactersOfEveryText) {
  SheetPart part;
  part.title = "R&D <1>";
  part.paragraphs = {"a < b"};
  part.bullets = {"\"q\""};
  // The cell's text already looks like a reference. It must come out as &amp;amp; so that the
  // reader sees the five characters the sheet holds: the writer escapes its text as it is and does
  // not guess that it was escaped before.
  part.table = SheetTable{{"x>y"}, {{"&amp;"}}};
  part.steps = {{"s<t", "c&d", {"l>m", "n&o"}}};
  CalculationSheet sheet;
  sheet.title = "<script>";
  sheet.subject = "S&P";
  sheet.outcome = "a > ab";
  sheet.parts = {part};
  const std::string body = sheetHtmlBody(sheet);

  for (const char* escaped :
       {"<h1>&lt;script&gt;</h1>", "<p>S&amp;P</p>", "</b> a &gt; ab</p>",
        "<h2>1 R&amp;D &lt;1&gt;</h2>", "<p>a &lt; b</p>", "<li>&quot;q&quot;</li>",
        "<th align=\"left\">x&gt;y</th>", "<td>&amp;amp;</td>",
        "<h3>1.1 s&lt;t <span style=\"font-weight: normal;\">[c&amp;d]</span></h3>",
        "l&gt;m<br/>n&amp;o</p>"}) {
    EXPECT_TRUE(holds(body, escaped)) << escaped;
  }
  // The list above looks only for what it names; this finds a raw character left anywhere else in
  // the body.
  EXPECT_EQ(wellFormedProblem(body), "");
}

TEST(SheetHtmlTest, EscapingLeavesOtherTextAsItIs) {
  EXPECT_EQ(htmlEscaped("εt ≥ 0.004, f'c"), "εt ≥ 0.004, f'c");
  // The ampersand must not be escaped again after the others: the bracket's own &lt; would then
  // become &amp;lt;.
  EXPECT_EQ(htmlEscaped("<&>\""), "&lt;&amp;&gt;&quot;");
}

// --- Lines never break between a number and its unit, nor inside a unit

TEST(SheetHtmlTest, AUnitIsJoinedToTheWordBeforeItAndNotBrokenAtItsHyphen) {
  // The body is used as written here, not passed through unbroken, since the joining marks are
  // what is tested.
  const std::string body = sheetHtmlBody(workedSheet());

  for (const char* kept :
       {"a = β1·c = 0.85 × 48.114 = 40.90&nbsp;mm<br/>", "for f'c = 25&nbsp;MPa ≤ 30&nbsp;MPa (",
        "OK</span>: Mn = 168.30&nbsp;kN-&#8288;m, Under-reinforced", "<td>mm</td>",
        "<td>168.30&nbsp;kN-&#8288;m</td>", "<td>mm²</td>"}) {
    EXPECT_TRUE(holds(body, kept)) << kept;
  }
  // Only units: a word's own hyphen ("Under-reinforced") may break as any other.
  EXPECT_FALSE(holds(body, "Under-&#8288;"));
  // With every unit joined to its word, no plain blank is left before mm anywhere in the sheet,
  // nor before mm², which begins the same.
  EXPECT_FALSE(holds(body, " mm"));
  EXPECT_FALSE(holds(body, " kN-m"));
}

TEST(SheetHtmlTest, AUnitWithAStopAfterItIsKeptAndBlanksStayAsTheyWere) {
  SheetPart part;
  part.title = "Units";
  // The comma and the colon after a unit do not hide it, and blanks N-mm shows that the word
  // before need not be a number. In (mm) the bracket comes first, so the blank before it stays a
  // plain one, as do the two blanks in a row.
  part.paragraphs = {"c = 48.11 mm, εt at d (mm). Two  blanks N-mm: 5 N"};
  CalculationSheet sheet;
  sheet.parts = {part};
  const std::string body = sheetHtmlBody(sheet);

  EXPECT_TRUE(
      holds(body, "<p>c = 48.11&nbsp;mm, εt at d (mm). Two  blanks&nbsp;N-&#8288;mm: 5&nbsp;N</p>"))
      << body;
}

// Blanks at either end stay; a unit after a blank that follows nothing is not joined to it.
TEST(SheetHtmlTest, BlanksAtTheEndsStayAsTheyWere) {
  SheetPart part;
  part.title = "Blanks";
  part.paragraphs = {" x and y ", " mm first", "a  "};
  CalculationSheet sheet;
  sheet.parts = {part};
  const std::string body = sheetHtmlBody(sheet);

  // Each piece includes the paragraph's tags, so a blank trimmed at either end, or turned into a
  // no-break space, no longer matches.
  for (const char* kept : {"<p> x and y </p>", "<p> mm first</p>", "<p>a  </p>"}) {
    EXPECT_TRUE(holds(body, kept)) << kept << "\n" << body;
  }
}

// --- The figures' marker

TEST(SheetHtmlTest, MarksTheFiguresPlaceOnlyWhenAskedAndOnlyInTheirPart) {
  // No stamp is wanted, but the figures come after it in the parameters, so it is given as
  // nullptr.
  const std::string marked = sheetHtmlBody(workedSheet(), nullptr, SheetFigures::Marked);
  const std::string marker = "<p align=\"center\">" + std::string(kFiguresMarker) + "</p>";

  EXPECT_FALSE(holds(sheetHtmlBody(workedSheet()), kFiguresMarker));
  EXPECT_EQ(count(marked, kFiguresMarker), 1u);
  // After the part's paragraph, before its table.
  EXPECT_TRUE(holds(marked, "shows the notation only.</p>" + marker + "<table "));
  // Lying after the heading of part 4 and before that of part 5 puts the marker in the part on
  // strains, stresses and forces.
  EXPECT_LT(marked.find("<h2>4 Strains"), marked.find(kFiguresMarker));
  EXPECT_GT(marked.find("<h2>5 Steps"), marked.find(kFiguresMarker));
}

TEST(SheetHtmlTest, MarksTheFiguresOfAnUnsolvedSectionInItsResultPart) {
  // The same inputs as the Refused row. Without a solution the sheet has no part on strains, so
  // the marker goes to its third part, straight after the paragraph that gives the reason, and
  // still appears once only.
  const std::string marked =
      sheetHtmlBody(sheetOf({150, 50, 100, 40, 0, 0, 982, 400, 20}), nullptr, SheetFigures::Marked);

  EXPECT_TRUE(holds(marked,
                    "<h2>3 Result</h2><p>The section was not solved: d must be greater "
                    "than 0. There are no values to show.</p><p align=\"center\">"));
  EXPECT_EQ(count(marked, kFiguresMarker), 1u);
}

}  // namespace
}  // namespace tbeam
