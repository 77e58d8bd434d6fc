#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/code_profile.h"
#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "tests/support/reference_sections.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_dialogs.h"
#include "tests/ui/qt_test_main.h"
#include "ui/calculation_document.h"
#include "ui/calculation_view.h"

// The sheet on pages: headings kept with what they head, no table that leaves only its header
// on a page, and printing and its preview with the PDF's margins (18, 15, 18 and 12 mm).

using namespace tbeam;

Q_DECLARE_METATYPE(tbeam::Calculation)

namespace {

Calculation computed(const char* section) {
  SectionRecord s = sectionWith(test::referenceSection(section).inputs);
  const SolveResult result = solveSection(s);
  return calculationOf(s, result);
}

constexpr double kPageWidth = 643;  // A4 less the margins, at 96 to the inch

// A section solved with the chosen units, rules and moment.
Calculation chosen(const SectionInputs& inputs, UnitSystem units, std::optional<double> Mu) {
  CalculationChoices choices;
  choices.units = units;
  choices.profile = units == UnitSystem::Si ? &kProgramProfile : &kAci318_19UsProfile;
  choices.Mu = Mu;
  return calculationFor(sectionWith(inputs), choices);
}

// Sheets of every shape: several sections, in SI and in US units checked against Mu, and
// degenerate sections whose numbers run to many digits.
void addSheetRows() {
  QTest::addColumn<Calculation>("calculation");
  for (const char* name : {"WorkedBlockWithinTheFlange", "WorkedBlockReachesIntoTheWeb",
                           "WorkedCompressionSteelBelowTheAxis", "WorkedOverReinforced"}) {
    QTest::newRow(name) << computed(name);
  }
  const struct {
    const char* name;
    SectionInputs inputs;
  } sections[] = {
      {"example", {750, 120, 300, 60, 402, 540, 982, 400, 25}},
      {"deep web block", {400, 80, 250, 50, 600, 500, 3000, 400, 25}},
      {"no steel", {300, 100, 300, 50, 0, 500, 0, 420, 28}},
      {"only A's in tension", {300, 100, 300, 50, 500, 500, 0, 420, 28}},
      {"flange of 1e12 mm", {1e12, 100, 200, 30, 200, 450, 982, 400, 25}},
      {"As of 1e9 mm2", {750, 120, 300, 60, 402, 540, 1e9, 400, 25}},
      {"fc of 1e-6 MPa", {750, 120, 300, 60, 402, 540, 982, 400, 1e-6}},
      {"flange of 1e300 mm", {1e300, 120, 300, 60, 402, 540, 982, 400, 25}},
      {"fc of 1e-300 MPa", {750, 120, 300, 60, 402, 540, 982, 400, 1e-300}},
      {"d of 1e15 mm", {750, 120, 300, 60, 402, 1e15, 982, 400, 25}},
      {"fy of 4e20 MPa", {750, 120, 300, 60, 402, 540, 982, 4e20, 25}},
      {"As of 1e-12 mm2 and no A's", {300, 100, 300, 1e-9, 0, 500, 1e-12, 420, 28}},
  };
  for (const auto& section : sections) {
    QTest::addRow("%s, SI", section.name) << chosen(section.inputs, UnitSystem::Si, {});
    QTest::addRow("%s, US with Mu", section.name)
        << chosen(section.inputs, UnitSystem::UsCustomary, 250.0);
  }
}

// Each line of document, in a paragraph or in a table's cell, that runs past the column it
// is laid out in, as its first words.
QStringList pastTheColumn(QTextDocument& document, double width) {
  QAbstractTextDocumentLayout& layout = *document.documentLayout();
  QStringList past;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QRectF box = layout.blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      if (box.left() + line.x() + line.naturalTextWidth() > width + 0.5) {
        past << block.text().mid(line.textStart(), 40);
      }
    }
  }
  return past;
}

int pageOf(double y, double height) {
  return static_cast<int>(std::floor(y / height));
}

// The steps whose working (the paragraph after a step's heading) ends on a later page than
// its heading stands on, by their headings.
QStringList stepsParted(QTextDocument& document, double height) {
  QAbstractTextDocumentLayout& layout = *document.documentLayout();
  QStringList parted;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlock working = block.next();
    if (block.blockFormat().headingLevel() != 3 || !working.isValid()) {
      continue;
    }
    const QTextLayout* lines = working.layout();
    const double end = layout.blockBoundingRect(working).top() +
                       lines->lineAt(lines->lineCount() - 1).rect().bottom();
    if (pageOf(layout.blockBoundingRect(block).top(), height) != pageOf(end, height)) {
      parted << block.text();
    }
  }
  return parted;
}

// The places where the pages part a heading from what follows it, or a table's header from
// its first row, as "4.2 Depth of the stress block" or "table after 3 Strains…". Where a
// heading already starts its page and what must follow it is too tall for the rest of it,
// no page could do better.
QStringList lonePieces(QTextDocument& document, double height) {
  QAbstractTextDocumentLayout& layout = *document.documentLayout();
  QStringList lone;
  QString heading;  // the heading just before, while it waits for what it heads
  int headingPage = 0;
  int headingLevel = 0;
  bool headingStartsPage = false;
  double previousBottom = 0;
  for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
    double top = 0;
    double bottom = 0;
    double firstEnd = 0;
    if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
      const QRectF box = layout.frameBoundingRect(table);
      top = box.top();
      bottom = box.bottom();
      const QTextBlock first =
          table->cellAt(std::min(1, table->rows() - 1), 0).firstCursorPosition().block();
      firstEnd = layout.blockBoundingRect(first).bottom();
      if (pageOf(top, height) != pageOf(firstEnd, height)) {
        lone << QStringLiteral("table after ") + heading;
      }
    } else {
      const QTextBlock block = it.currentBlock();
      const QRectF box = layout.blockBoundingRect(block);
      top = box.top();
      bottom = box.bottom();
      firstEnd = block.layout()->lineCount() > 0
                     ? box.top() + block.layout()->lineAt(0).rect().bottom()
                     : box.bottom();
    }
    if (!heading.isEmpty() && pageOf(firstEnd, height) != headingPage && !headingStartsPage) {
      lone << heading;
    }
    const QTextBlock block = it.currentBlock();
    const int level = block.isValid() ? block.blockFormat().headingLevel() : 0;
    // A part's heading and the line or two that open it stay with what comes after them.
    const bool opening = !heading.isEmpty() && !heading.endsWith(QStringLiteral(" opening")) &&
                         headingLevel == 2 && level == 0 && block.isValid() &&
                         block.layout()->lineCount() <= 2;
    if (opening) {
      heading += QStringLiteral(" and its opening");
    } else {
      heading.clear();
    }
    if (level > 0) {
      heading = block.text();
      headingLevel = level;
      headingPage = pageOf(top, height);
      headingStartsPage = pageOf(previousBottom, height) != headingPage;
    }
    previousBottom = bottom;
  }
  return lone;
}

std::optional<QByteArray> run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

// The box of dark ink on page 1 of a PDF, in pixels at 72 to the inch (points).
QRect inkOnFirstPage(const QString& pdf, const QString& prefix) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (!run(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix})) {
    return {};
  }
  const QImage page(prefix + QStringLiteral(".png"));
  QRect ink;
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (qGray(page.pixel(x, y)) < 160) {
        ink |= QRect(x, y, 1, 1);
      }
    }
  }
  return ink;
}

}  // namespace

class SheetPagesTest : public QObject, private test::TestFolder {
  Q_OBJECT

 private:
  std::unique_ptr<QWidget> host_;

  // A window with the focus for the dialogs to stand over, as the view is.
  QWidget* activeHost() {
    host_ = std::make_unique<QWidget>();
    host_->show();
    host_->activateWindow();
    if (!QTest::qWaitForWindowActive(host_.get())) {
      QTest::qFail("the host window did not become active", __FILE__, __LINE__);
    }
    return host_.get();
  }

 private Q_SLOTS:
  void init() {
    makeFolder();
    writeDefaults(test::kExampleFile);
  }
  void cleanup() {
    host_.reset();
    removeFolder();
  }

  void headings_and_tables_are_kept_with_what_follows_them_data() {
    QTest::addColumn<QString>("section");
    for (const char* name : {"WorkedBlockWithinTheFlange", "WorkedBlockReachesIntoTheWeb",
                             "WorkedCompressionSteelBelowTheAxis", "WorkedOverReinforced"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }

  // Over page heights from a postcard's to A4's and beyond, every break that would leave a
  // heading or a header alone is moved on; as laid out by Qt alone, some would be.
  void headings_and_tables_are_kept_with_what_follows_them() {
    QFETCH(QString, section);
    const Calculation calculation = computed(section.toLatin1().constData());
    int aloneUnruled = 0;
    QStringList alone;
    const std::unique_ptr<QTextDocument> plain = sheetDocument(calculation, sheetStampNow());
    for (double height = 300; height <= 1100; height += 29) {
      plain->setPageSize(QSizeF(kPageWidth, height));
      aloneUnruled += static_cast<int>(lonePieces(*plain, height).size());

      const std::unique_ptr<QTextDocument> ruled = sheetDocument(calculation, sheetStampNow());
      paginateSheet(*ruled, QSizeF(kPageWidth, height));
      for (const QString& piece : lonePieces(*ruled, height)) {
        alone << QStringLiteral("%1 at %2").arg(piece).arg(height);
      }
    }
    QVERIFY2(aloneUnruled > 0, "no page height tried parts anything: the test proves nothing");
    QVERIFY2(alone.isEmpty(), qPrintable(alone.join(QStringLiteral("; "))));
  }

  // On pages of every height from a postcard's to A4's and beyond: no heading or table
  // header left alone at a page's foot; each step's working whole on the page of its
  // heading, so that a checker reads it in one place; no line past the column.
  void every_page_keeps_headings_and_steps_with_their_working_data() { addSheetRows(); }
  void every_page_keeps_headings_and_steps_with_their_working() {
    QFETCH(Calculation, calculation);
    QStringList faults;
    for (double height = 500; height <= 1100; height += 150) {
      const std::unique_ptr<QTextDocument> document = sheetDocument(calculation, sheetStampNow());
      paginateSheet(*document, QSizeF(kPageWidth, height));
      for (const QString& piece : lonePieces(*document, height)) {
        faults << QStringLiteral("alone at %1: %2").arg(height).arg(piece);
      }
      for (const QString& step : stepsParted(*document, height)) {
        faults << QStringLiteral("parted at %1: %2").arg(height).arg(step);
      }
      if (height == 500) {
        for (const QString& line : pastTheColumn(*document, kPageWidth)) {
          faults << QStringLiteral("past the column: ") + line;
        }
      }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
  }

  // A word longer than its column, such as a folder's path or a name written with
  // underscores, breaks at the column's edge rather than running past the page or widening
  // the title block beyond it; every one of its characters stays, in order.
  void a_long_word_breaks_at_the_edge_of_its_column() {
    const QString project =
        QStringLiteral("Office_Building_Level_3_Grid_C_to_D_Beams_Schedule_2026_revision_final");
    const QString path = QStringLiteral(
                             "Section from /home/engineer/%1_copy_of_the_folder_%1/"
                             "default.txt")
                             .arg(project);
    Calculation calculation = computed("WorkedBlockWithinTheFlange");
    calculation.title.project = project.toStdString();
    calculation.title.member = "B14_B15_B16_B17_B18_B19_B20_B21_B22_B23_B24_B25_B26";
    SheetStamp stamp = sheetStampNow();
    stamp.notes.push_back(path.toStdString());
    const std::unique_ptr<QTextDocument> document = sheetDocument(calculation, stamp);
    paginateSheet(*document, QSizeF(kPageWidth, 1000));

    const QStringList past = pastTheColumn(*document, kPageWidth);
    QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral("; "))));
    QString text = document->toPlainText();
    text.remove(QChar(0x200B));
    QVERIFY(text.contains(path));
    QVERIFY(text.contains(project));
    // The program's own longest words, numbers with their units, keep theirs.
    const std::unique_ptr<QTextDocument> plain = sheetDocument(
        chosen({1e12, 100, 200, 30, 200, 450, 982, 400, 25}, UnitSystem::UsCustomary, 250.0),
        sheetStampNow());
    QVERIFY(!plain->toPlainText().contains(QChar(0x200B)));
  }

  // The print dialog is handed an A4 printer with the sheet's margins...
  void the_print_dialog_is_given_a4_with_the_sheets_margins() {
    QMarginsF margins;
    QString size;
    QString name;
    test::whenModal<QPrintDialog>([&](QPrintDialog* dialog) {
      margins = dialog->printer()->pageLayout().margins(QPageLayout::Millimeter);
      size = dialog->printer()->pageLayout().pageSize().name();
      name = dialog->printer()->docName();
      dialog->reject();
    });

    QVERIFY(!printCalculationSheet(activeHost(), computed("WorkedBlockWithinTheFlange"),
                                   sheetStampNow()));

    QCOMPARE(size, QStringLiteral("A4"));
    QCOMPARE(margins, QMarginsF(18, 15, 18, 12));
    QCOMPARE(name, QStringLiteral("T-beam 400x450"));
  }

  // ...and such a printer prints what the PDF shows, where the PDF shows it.
  void printing_keeps_the_margins_of_the_pdf() {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) {
      QSKIP("pdftoppm is missing: install poppler-utils (scripts/setup-deps)");
    }
    const Calculation calculation = computed("WorkedBlockWithinTheFlange");
    const SheetStamp stamp = sheetStampNow();
    const QString printed = filePath(QStringLiteral("printed.pdf"));
    {
      QPrinter printer(QPrinter::HighResolution);
      setUpSheetPrinter(printer, calculation);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printed);
      QVERIFY(paintSheet(printer, calculation, stamp));
    }
    const QString saved = filePath(QStringLiteral("saved.pdf"));
    QVERIFY(writeSheetPdf(saved, calculation, stamp, defaultsPath().toStdString()).ok);

    const QRect onPaper = inkOnFirstPage(printed, filePath(QStringLiteral("printed")));
    const QRect inPdf = inkOnFirstPage(saved, filePath(QStringLiteral("saved")));
    QVERIFY(!onPaper.isEmpty());
    // 18 mm is 51 points, 15 mm 42.5.
    QVERIFY2(onPaper.left() >= 50 && onPaper.top() >= 42,
             qPrintable(QStringLiteral("%1,%2").arg(onPaper.left()).arg(onPaper.top())));
    QVERIFY(std::abs(onPaper.left() - inPdf.left()) <= 2);
    QVERIFY(std::abs(onPaper.top() - inPdf.top()) <= 2);
    QVERIFY(std::abs(onPaper.right() - inPdf.right()) <= 2);
  }

  void the_preview_shows_every_page_with_the_sheets_margins() {
    const Calculation calculation = computed("WorkedBlockReachesIntoTheWeb");
    QMarginsF margins;
    int pages = 0;
    test::whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
      margins = dialog->printer()->pageLayout().margins(QPageLayout::Millimeter);
      QTRY_VERIFY(dialog->findChild<QPrintPreviewWidget*>() != nullptr);
      pages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
      dialog->reject();
    });

    QVERIFY(!previewCalculationSheet(activeHost(), calculation, sheetStampNow()));

    QCOMPARE(margins, QMarginsF(18, 15, 18, 12));
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
  }
};

TBEAM_QTEST_MAIN(SheetPagesTest)
#include "tst_sheet_pages.moc"
