#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <string>
#include <vector>

#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/sheet_html.h"
#include "tests/support/reference_sections.h"
#include "tests/ui/qt_test_main.h"
#include "ui/calculation_document.h"
#include "ui/sheet_text_pane.h"

// The sheet's text in the calculation view: a read-only document to a screen reader, whose
// text is the sheet's lines without Qt's frame markers, its headings reachable as objects
// and by key; a frame that shows the focus; and no line that parts a number from its unit.

using namespace tbeam;

namespace {

CalculationSheet sheetOf(const char* section) {
  SectionRecord s = sectionWith(test::referenceSection(section).inputs);
  const SolveResult result = solveSection(s);
  return calculationSheet(calculationOf(s, result));
}

QString qText(const std::string& text) {
  return QString::fromStdString(text);
}

// What the sheet says line by line, from its data: the headings as numbered, each step's
// lines, and each table row as its cells.
QStringList linesOf(const CalculationSheet& sheet) {
  QStringList lines = {qText(sheet.title), qText(sheet.subject),
                       QStringLiteral("Result: ") + qText(sheet.outcome)};
  for (std::size_t p = 0; p < sheet.parts.size(); ++p) {
    const SheetPart& part = sheet.parts[p];
    lines << QStringLiteral("%1 %2").arg(p + 1).arg(qText(part.title));
    for (const std::string& paragraph : part.paragraphs) {
      lines << qText(paragraph);
    }
    for (const std::string& bullet : part.bullets) {
      lines << qText(bullet);
    }
    if (part.table) {
      QStringList header;
      for (const std::string& cell : part.table->header) {
        header << qText(cell);
      }
      lines << header.join(QLatin1Char('\t'));
      for (const std::vector<std::string>& row : part.table->rows) {
        QStringList cells;
        for (const std::string& cell : row) {
          cells << qText(cell);
        }
        lines << cells.join(QLatin1Char('\t'));
      }
    }
    for (std::size_t k = 0; k < part.steps.size(); ++k) {
      const SheetStep& step = part.steps[k];
      const QString clause =
          step.clause.empty() ? QString() : QStringLiteral(" [%1]").arg(qText(step.clause));
      lines << QStringLiteral("%1.%2 %3%4").arg(p + 1).arg(k + 1).arg(qText(step.title), clause);
      for (const std::string& line : step.lines) {
        lines << qText(line);
      }
    }
  }
  return lines;
}

// The sheet of a section solved with the program's rules.
QString sheetHtmlOf(const SectionInputs& inputs) {
  SectionRecord s = sectionWith(inputs);
  const SolveResult result = solveSection(s);
  return qText(sheetHtml(calculationSheet(calculationOf(s, result))));
}

// A sheet with the longest lines the view writes: US units, a moment checked, both rules.
QString usSheetWithMu() {
  SectionRecord s = sectionWith(test::referenceSection("WorkedBlockReachesIntoTheWeb").inputs);
  CalculationChoices choices;
  choices.units = UnitSystem::UsCustomary;
  choices.profile = &kAci318_19Profile;
  choices.Mu = 150.0;
  return qText(sheetHtml(calculationSheet(calculationFor(s, choices))));
}

QStringList headingsOf(const CalculationSheet& sheet) {
  QStringList headings = {qText(sheet.title)};
  for (std::size_t p = 0; p < sheet.parts.size(); ++p) {
    headings << QStringLiteral("%1 %2").arg(p + 1).arg(qText(sheet.parts[p].title));
    for (std::size_t k = 0; k < sheet.parts[p].steps.size(); ++k) {
      const SheetStep& step = sheet.parts[p].steps[k];
      const QString clause =
          step.clause.empty() ? QString() : QStringLiteral(" [%1]").arg(qText(step.clause));
      headings << QStringLiteral("%1.%2 %3%4").arg(p + 1).arg(k + 1).arg(qText(step.title), clause);
    }
  }
  return headings;
}

QAccessibleTextInterface* textOf(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface != nullptr ? iface->textInterface() : nullptr;
}

const QStringList kUnits = {QStringLiteral("mm"),   QStringLiteral("mm²"), QStringLiteral("kN"),
                            QStringLiteral("kN-m"), QStringLiteral("MPa"), QStringLiteral("N"),
                            QStringLiteral("N-mm")};

// The places where a line of document ends between a number and its unit, or inside a
// unit, as "…144.72 | kN-m…".
QStringList unitsParted(const QTextDocument& document) {
  QStringList parted;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    for (int i = 0; i + 1 < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const QString before = text.mid(line.textStart(), line.textLength()).trimmed();
      const QString after = text.mid(layout->lineAt(i + 1).textStart()).trimmed();
      QString next = after.section(QLatin1Char(' '), 0, 0);
      next.replace(QChar(0x2011), QLatin1Char('-')).remove(QChar(0x2060));
      while (!next.isEmpty() && QStringLiteral(",;:.)").contains(next.back())) {
        next.chop(1);
      }
      const bool unitAfter = kUnits.contains(next) && !before.isEmpty();
      const bool hyphenSplit =
          (before.endsWith(QStringLiteral("kN-")) || before.endsWith(QStringLiteral("N-")) ||
           before.endsWith(QString(QChar(0x2011)))) &&
          after.startsWith(QLatin1Char('m'));
      if (unitAfter || hyphenSplit) {
        parted << before.right(12) + QStringLiteral(" | ") + after.left(8);
      }
    }
  }
  return parted;
}

}  // namespace

class SheetTextPaneTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SheetTextPane> pane_;
  CalculationSheet sheet_;

  SheetTextPane& showPane(const char* section = "WorkedBlockReachesIntoTheWeb") {
    sheet_ = sheetOf(section);
    pane_ = std::make_unique<SheetTextPane>();
    pane_->setAccessibleName(QStringLiteral("Calculation"));
    pane_->setSheetHtml(qText(sheetHtml(sheet_)));
    pane_->resize(900, 600);
    pane_->show();
    return *pane_;
  }

 private Q_SLOTS:
  void cleanup() { pane_.reset(); }

  void the_pane_is_a_read_only_document_to_a_screen_reader() {
    SheetTextPane& pane = showPane();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);

    QCOMPARE(iface->role(), QAccessible::Document);
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->state().focusable);
    QCOMPARE(iface->editableTextInterface(), nullptr);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Calculation"));
    QAccessibleTextInterface* text = textOf(&pane);
    QVERIFY(text);
    QCOMPARE(text->characterCount(), pane.readableText().size());
    QCOMPARE(text->text(0, text->characterCount()), pane.readableText());
  }

  void its_text_has_no_frame_markers_and_holds_every_line_of_the_sheet_data() {
    QTest::addColumn<QString>("section");
    for (const char* name : {"WorkedBlockWithinTheFlange", "WorkedBlockReachesIntoTheWeb",
                             "WorkedCompressionSteelBelowTheAxis", "WorkedOverReinforced"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }

  void its_text_has_no_frame_markers_and_holds_every_line_of_the_sheet() {
    QFETCH(QString, section);
    SheetTextPane& pane = showPane(section.toLatin1().constData());
    QAccessibleTextInterface* text = textOf(&pane);

    const QString readable = text->text(0, text->characterCount());
    for (const QChar c : readable) {
      const bool marker = c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF;
      const bool invisible = c == QChar::ParagraphSeparator || c == QChar::LineSeparator ||
                             c == QChar::Nbsp || c == QChar(0x2011) || c == QChar(0x2060) ||
                             c == QChar::ObjectReplacementCharacter;
      QVERIFY2(!marker && !invisible, qPrintable(QString::number(c.unicode(), 16)));
    }
    const QStringList lines = readable.split(QLatin1Char('\n'));
    for (const QString& line : linesOf(sheet_)) {
      QVERIFY2(lines.contains(line), qPrintable(line));
    }
  }

  // A screen reader lists them, and moves the caret to one as asked.
  void headings_are_its_children_and_take_the_caret_there() {
    SheetTextPane& pane = showPane();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);
    const QStringList expected = headingsOf(sheet_);

    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* child = iface->child(i);
      QCOMPARE(child->role(), QAccessible::Heading);
      QCOMPARE(child->parent(), iface);
      QCOMPARE(iface->indexOfChild(child), i);
      names << child->text(QAccessible::Name);
    }
    QCOMPARE(names, expected);

    const int steps = static_cast<int>(expected.indexOf(QStringLiteral("5 Steps")));
    QVERIFY(steps >= 0);
    QAccessibleInterface* heading = iface->child(steps);
    QCOMPARE(heading->text(QAccessible::Description), QStringLiteral("heading level 2"));
    heading->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());

    QAccessibleTextInterface* text = textOf(&pane);
    int start = 0;
    int end = 0;
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end)
                 .trimmed(),
             QStringLiteral("5 Steps"));
    QVERIFY(pane.viewport()->rect().intersects(
        QRect(pane.viewport()->mapFromGlobal(heading->rect().topLeft()), heading->rect().size())));
  }

  void a_new_sheet_gives_new_heading_objects() {
    SheetTextPane& pane = showPane("WorkedBlockWithinTheFlange");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);
    const int before = iface->childCount();
    QVERIFY(iface->child(before - 1) != nullptr);

    pane.setSheetHtml(qText(sheetHtml(sheetOf("WorkedBlockReachesIntoTheWeb"))));

    QCOMPARE(iface->childCount(), headingsOf(sheetOf("WorkedBlockReachesIntoTheWeb")).size());
    QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("Calculation sheet"));
  }

  void ctrl_down_and_ctrl_up_go_from_heading_to_heading() {
    SheetTextPane& pane = showPane();
    pane.setFocus();
    const QList<SheetTextPane::Heading>& headings = pane.headings();
    QVERIFY(headings.size() > 3);
    QCOMPARE(pane.textCursor().position(), 0);

    QTest::keyClick(&pane, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(pane.textCursor().position(), headings[1].position);
    QTest::keyClick(&pane, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(pane.textCursor().position(), headings[2].position);
    QTest::keyClick(&pane, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(pane.textCursor().position(), headings[1].position);
    QCOMPARE(headings[1].text, QStringLiteral("1 Inputs"));
    QCOMPARE(headings[1].level, 2);
  }

  // What is copied from the pane reads as the sheet writes it: plain hyphens and blanks.
  void a_copied_selection_has_plain_hyphens_and_blanks() {
    SheetTextPane& pane = showPane();
    pane.setFocus();
    pane.selectAll();
    QApplication::clipboard()->clear();

    pane.copy();

    const QString copied = QApplication::clipboard()->mimeData()->text();
    QVERIFY(copied.contains(QStringLiteral("Mn = 160.80 kN-m")));
    for (const QChar c : {QChar(0x2011), QChar(0x2060), QChar(QChar::Nbsp)}) {
      QVERIFY(!copied.contains(c));
    }
  }

  // A long word is given places to break in the pane; a copy of it is the word as typed.
  void a_copied_long_word_is_whole() {
    SectionRecord s = sectionWith(test::referenceSection("WorkedBlockWithinTheFlange").inputs);
    Calculation titled = calculationOf(s, solveSection(s));
    const QString project =
        QStringLiteral("Office_Building_Level_3_Grid_C_to_D_Beams_Schedule_2026_revision_final");
    titled.title.project = project.toStdString();
    SheetTextPane pane;
    pane.setSheetHtml(qText(sheetHtml(calculationSheet(titled))));
    QVERIFY(pane.document()->toPlainText().contains(QChar(0x200B)));
    pane.selectAll();
    QApplication::clipboard()->clear();

    pane.copy();

    const QString copied = QApplication::clipboard()->mimeData()->text();
    QVERIFY(copied.contains(project));
    QVERIFY(!copied.contains(QChar(0x200B)));
  }

  void the_pane_shows_when_it_has_the_focus() {
    SheetTextPane& pane = showPane();
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    const QColor highlight = pane.palette().color(QPalette::Highlight);
    const auto highlighted = [&] {
      const QImage image = pane.grab().toImage();
      int count = 0;
      for (int x = 0; x < image.width(); ++x) {
        count += image.pixel(x, 0) == highlight.rgb() ? 1 : 0;
      }
      return count;
    };
    pane.activateWindow();
    pane.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    QTRY_VERIFY(pane.hasFocus());
    QVERIFY(highlighted() > pane.width() * 9 / 10);

    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!pane.hasFocus());
    QCOMPARE(highlighted(), 0);
  }

  // Qt lays a table of full width out a pixel wider than asked at odd widths; the text is
  // still laid out within the pane, so it never scrolls sideways.
  void the_text_fits_the_pane_at_every_width_data() {
    QTest::addColumn<QString>("html");
    QTest::newRow("a worked section") << qText(sheetHtml(sheetOf("WorkedBlockReachesIntoTheWeb")));
    QTest::newRow("in US units, checked against Mu") << usSheetWithMu();
    QTest::newRow("no steel at all") << sheetHtmlOf({300, 100, 300, 50, 0, 500, 0, 420, 28});
    QTest::newRow("a flange of 1e12 mm")
        << sheetHtmlOf({1e12, 100, 200, 30, 200, 450, 982, 400, 25});
    QTest::newRow("a deep web block") << sheetHtmlOf({400, 80, 250, 50, 600, 500, 3000, 400, 25});
    SectionRecord s = sectionWith(test::referenceSection("WorkedBlockWithinTheFlange").inputs);
    Calculation titled = calculationOf(s, solveSection(s));
    titled.title.project = "Office_Building_Level_3_Grid_C_to_D_Beams_Schedule_2026_revision_final";
    QTest::newRow("a project written with underscores")
        << qText(sheetHtml(calculationSheet(titled)));
  }
  void the_text_fits_the_pane_at_every_width() {
    QFETCH(QString, html);
    pane_ = std::make_unique<SheetTextPane>();
    pane_->setSheetHtml(html);
    pane_->resize(600, 500);
    pane_->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane_.get()));
    QStringList over;
    for (int width = 560; width <= 1300; width += 19) {
      pane_->resize(width, 500);
      const int room = pane_->viewport()->width();
      const double laid = pane_->document()->size().width();
      if (laid > room || pane_->horizontalScrollBar()->maximum() > 0) {
        over << QStringLiteral("%1 in %2").arg(laid).arg(room);
      }
    }
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral(", "))));
  }

  // In the view at any width, and on paper.
  void no_line_parts_a_number_from_its_unit() {
    SheetTextPane& pane = showPane("WorkedBlockWithinTheFlange");
    QStringList parted;
    for (int width = 160; width <= 900; width += 9) {
      pane.resize(width, 400);
      pane.document()->setTextWidth(pane.viewport()->width());
      pane.document()->documentLayout()->documentSize();
      parted << unitsParted(*pane.document());
    }
    QVERIFY2(parted.isEmpty(), qPrintable(parted.join(QStringLiteral("; "))));

    SectionRecord s = sectionWith(test::referenceSection("WorkedBlockReachesIntoTheWeb").inputs);
    const SolveResult result = solveSection(s);
    const auto document = sheetDocument(calculationOf(s, result), sheetStampNow());
    for (int width = 160; width <= 900; width += 9) {
      document->setTextWidth(width);
      document->documentLayout()->documentSize();
      parted << unitsParted(*document);
    }
    QVERIFY2(parted.isEmpty(), qPrintable(parted.join(QStringLiteral("; "))));
  }
};

TBEAM_QTEST_MAIN(SheetTextPaneTest)
#include "tst_sheet_text_pane.moc"
