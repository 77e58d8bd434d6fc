/*
 * Qt tests that solve fixed beam sections, hand each calculation to the view, the window's actions
 * or the PDF writer, and check what a user would see, hear or find on disk. A test usually starts
 * at computed(), which solves the inputs, and then goes through openView() or through
 * CalculationActions on a small host window. Sheets written to disk are read back as text or as
 * pixels by command-line tools. Each test gets a new folder with a defaults file in it, and the
 * application's palette and locale, shared by the whole process, are put back after it. Modal
 * dialogs are answered by handlers that have to be registered before the call that opens the
 * dialog.
 */
#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/moment_solver.h"
#include "tests/support/reference_sections.h"
#include "tests/support/sheet_text.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_dialogs.h"
#include "tests/ui/qt_test_main.h"
#include "ui/calculation_actions.h"
#include "ui/calculation_document.h"
#include "ui/calculation_view.h"

using namespace tbeam;

// The figures, the view and the sheet, headless. PDF sheets are read back with poppler's
// pdftotext and pdftoppm, as a reader's PDF viewer would show them.

namespace {

// Many expected strings hang on these inputs: they give c = 48.11 mm and Mn = 168.30 kN-m. A
// change to the reference section means changing those strings and the arguments given to
// tbeam-calc below.
const SectionInputs kInFlange = test::referenceSection("WorkedBlockWithinTheFlange").inputs;
// Gives c = 106.96 mm and Mn = 160.80 kN-m, far enough from the other section that a view still
// showing old numbers is noticed.
const SectionInputs kInWeb = test::referenceSection("WorkedBlockReachesIntoTheWeb").inputs;
// The sixth value is d, and it is 0, so the solver refuses the section with "d must be greater
// than 0". Tests use it for the paths that have a reason to show and no result.
constexpr SectionInputs kNoDepth = {150, 50, 100, 40, 0, 0, 982, 400, 20};

// Solves a fresh record and joins record and result into one calculation. A refused section takes
// the same path: its calculation carries the reason, so callers need no special case.
Calculation computed(const SectionInputs& inputs) {
  SectionRecord s = sectionWith(inputs);
  const SolveResult result = solveSection(s);
  return calculationOf(s, result);
}

// --- Pictures

const QColor kCompressionFill(205, 222, 245);
// Must agree with the fill the figures paint, since tests find the diagrams by counting pixels of
// this colour.
const QColor kTensionFill(250, 222, 196);

// Compares channel by channel, so one channel out of range is enough to fail. With tolerance 3,
// the tension fill's red of 250 accepts 247 to 253.
bool near(QRgb pixel, const QColor& colour, int tolerance = 8) {
  return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
         std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Counts in the image's own pixels. A grab at a scale factor above 1 has more of them, which is
// why many callers compare the count with the image's width and height instead of a fixed number.
int countPixels(const QImage& image, const std::function<bool(QRgb)>& test) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += test(image.pixel(x, y)) ? 1 : 0;
    }
  }
  return count;
}

// --- Tools and files

std::optional<QByteArray> run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // A program that can't start, one still running after 30 seconds and one with a non-zero exit
  // code all give nullopt. An empty output from a successful run is a value, so callers can tell
  // the two apart.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

// Turns each run of white space, line breaks included, into one blank and trims the ends. A phrase
// that the sheet wraps over two lines can then be found with a plain contains().
QString normalised(const QString& text) {
  return text.simplified();
}

// Year, month and day in ISO form, as the sheet's stamp writes them, whatever the locale.
std::string today() {
  return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

// The first worked section's sheet as the window's copy gives it, checked by hand.
std::string expectedSheet() {
  // The folder is fixed at build time. A file that can't be opened gives an empty string here, not
  // an error; the caller's check on the number of lines catches that.
  std::ifstream in(TBEAM_REPORT_EXPECTED_DIR "/worked_block_within_the_flange.txt");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the one line that is exactly line out of lines; false when there is not one.
bool takeLine(std::vector<std::string>& lines, const std::string& line) {
  // Two equal lines are refused just as a missing one is, and lines is then left as it was. This
  // makes the caller's check cover both that the line is there and that it isn't repeated.
  if (std::count(lines.begin(), lines.end(), line) != 1) {
    return false;
  }
  lines.erase(std::find(lines.begin(), lines.end(), line));
  return true;
}

// The colours are chosen well clear of the grey limits the dark theme test uses: the base of about
// 28 lies below 60 and the text of 235 above 180.
QPalette darkPalette() {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(40, 40, 44));
  palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
  palette.setColor(QPalette::Base, QColor(28, 28, 30));
  palette.setColor(QPalette::Text, QColor(235, 235, 235));
  palette.setColor(QPalette::Button, QColor(55, 55, 60));
  palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
  return palette;
}

// A stand-in for the window: a box with the focus, as in the real one.
struct Host {
  // Has to be declared before box, whose initialiser takes its address as parent. The window, as
  // parent, also deletes the box.
  QWidget window;
  QLineEdit* box = new QLineEdit(QStringLiteral("400"), &window);
};

}  // namespace

// Qt Test runs each private slot as a test of its own, with initTestCase() once at the start and
// init() and cleanup() around each test or data row. A slot whose name ends in _data isn't a test:
// it fills the table of rows for the slot of the same name without that ending.
class CalculationViewTest : public QObject, private test::TestFolder {
  Q_OBJECT

 private:
  // This path and the two after it are looked up once and stay empty when the tool isn't found,
  // which is what requirePoppler() tests.
  QString pdftotext_;
  QString pdftoppm_;
  QString pdfinfo_;

  // The view and the sheet writer take a filesystem path, while the test folder gives its paths as
  // QString.
  std::filesystem::path defaultsFile() const { return defaultsPath().toStdString(); }

  // Asks for the three tools together, even for a test that uses only one. Tests that read a sheet
  // back call it before they run a tool.
  void requirePoppler() {
    if (pdftotext_.isEmpty() || pdftoppm_.isEmpty() || pdfinfo_.isEmpty()) {
      QSKIP(
          "pdftotext, pdftoppm or pdfinfo is missing: install poppler-utils (scripts/setup-deps)");
    }
  }

  QString pdfText(const QString& pdf) {
    // The "-" makes pdftotext write to standard output, where run() collects it, so no text file
    // is left in the test folder.
    const std::optional<QByteArray> text = run(pdftotext_, {pdf, QStringLiteral("-")});
    // A failed run reads as an empty text, so a contains() on it fails instead of passing by
    // chance. A test that expects a phrase to be absent needs a positive check beside it.
    return text ? QString::fromUtf8(*text) : QString();
  }

  QImage pdfPage(const QString& pdf, int page) {
    // The same prefix serves each call, so a later page overwrites page.png. That does no harm, as
    // the image has been loaded into memory by then.
    const QString prefix = filePath(QStringLiteral("page"));
    // First and last page are the same number, so one page is drawn, at 60 pixels to the inch.
    // With -singlefile the tool adds no page number to the name, and the result is always prefix
    // plus ".png".
    const QStringList arguments = {QStringLiteral("-png"),
                                   QStringLiteral("-r"),
                                   QStringLiteral("60"),
                                   QStringLiteral("-f"),
                                   QString::number(page),
                                   QStringLiteral("-l"),
                                   QString::number(page),
                                   QStringLiteral("-singlefile"),
                                   pdf,
                                   prefix};
    // A null image stands for a failed run as well as for a picture that can't be loaded.
    return run(pdftoppm_, arguments) ? QImage(prefix + QStringLiteral(".png")) : QImage();
  }

  // The calculation is set before the view is shown, so the first thing painted is already the
  // result. The caller owns the view, which goes away at the end of the test, also when a check
  // returns early.
  std::unique_ptr<CalculationView> openView(const Calculation& calculation) {
    auto view = std::make_unique<CalculationView>(defaultsFile());
    view->setCalculation(calculation);
    view->show();
    // Only a request to the window system. A test that sends keys or reads the focus widget has to
    // wait with qWaitForWindowActive() first.
    view->activateWindow();
    return view;
  }

 private Q_SLOTS:
  void initTestCase() {
    // Searches the PATH and gives an empty string when there is no such program.
    pdftotext_ = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    pdftoppm_ = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    pdfinfo_ = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
  }

  // The folder has to exist before the defaults file is written into it. A new pair for each test
  // lets the saving tests compare whole folder listings.
  void init() {
    makeFolder();
    writeDefaults(test::kExampleFile);
  }

  void cleanup() {
    // Palette and default locale belong to the application, not to a view. They are reset here
    // because a failed check returns from the test at once, and a reset at the test's own end
    // would then be skipped.
    QApplication::setPalette(QPalette());
    QLocale::setDefault(QLocale::c());
    removeFolder();
  }

  // --- The view

  void view_shows_the_calculation_and_says_when_it_is_out_of_date() {
    const auto view = openView(computed(kInFlange));
    auto* text = view->findChild<QTextBrowser*>(QStringLiteral("calculationText"));
    auto* status = view->findChild<QLabel*>(QStringLiteral("calculationStatus"));
    QVERIFY(text && status);

    QVERIFY(text->toPlainText().contains(QStringLiteral("Neutral-axis depth c")));
    QVERIFY(text->toPlainText().contains(QStringLiteral("48.11 mm")));
    QVERIFY(text->toPlainText().contains(QStringLiteral("[ACI 318-19 9.3.3.1]")));
    // The accessible name is checked with a plain blank and hyphen, the shown text below with a
    // no-break space and a no-break hyphen. They are two separate strings, and a change to one
    // doesn't bring the other along.
    QVERIFY(status->accessibleName().startsWith(
        QStringLiteral("OK: Mn = 168.30 kN-m, Under-reinforced")));
    // Shown with its units kept on their numbers' lines.
    QVERIFY(status->text().startsWith(
        QStringLiteral("OK: Mn = 168.30\u00a0kN\u2011m, Under-reinforced")));
    QVERIFY(!view->isStale());
    QVERIFY(!view->windowTitle().contains(QStringLiteral("out of date")));

    // The view is told what changed; it doesn't work it out itself. The text given here comes back
    // in brackets in the status.
    view->setStale(true, QStringLiteral("bf 400 → 450"));
    QVERIFY(status->accessibleName().startsWith(
        QStringLiteral("Out of date: the inputs in the window have changed since this "
                       "calculation (bf 400 → 450). Recompute (Ctrl+R) brings it up to date.")));
    // The old result stays readable behind the warning: marking it out of date doesn't clear it.
    QVERIFY(status->accessibleName().contains(QStringLiteral("Mn = 168.30 kN-m")));
    QVERIFY(view->windowTitle().contains(QStringLiteral("out of date")));

    // A new calculation ends the out-of-date state by itself, with no setStale(false) before it.
    // The last check below makes sure that the old depth is replaced, not just followed by the new
    // one.
    view->setCalculation(computed(kInWeb));
    QVERIFY(!view->isStale());
    QVERIFY(status->accessibleName().startsWith(QStringLiteral("OK: Mn = 160.80 kN-m")));
    QVERIFY(text->toPlainText().contains(QStringLiteral("106.96 mm")));
    QVERIFY(!text->toPlainText().contains(QStringLiteral("48.11 mm")));
  }

  // Not bold text alone: the word, a warning sign and a colour, so that it reads in black and
  // white and to a screen reader, which hears the word.
  void out_of_date_is_a_word_a_sign_and_a_colour() {
    const auto view = openView(computed(kInFlange));
    auto* frame = view->findChild<CalculationStatus*>(QStringLiteral("calculationStatusFrame"));
    QVERIFY(frame);
    const auto signs = [&] {
      // Counts labels that both hold a picture and are visible, so a warning sign that exists but
      // is hidden counts as none.
      int shown = 0;
      for (const QLabel* label : frame->findChildren<QLabel*>()) {
        shown += !label->pixmap().isNull() && label->isVisible() ? 1 : 0;
      }
      return shown;
    };
    const auto amber = [](const QImage& image) {
      return countPixels(image, [](QRgb p) { return near(p, QColor(255, 214, 102), 6); });
    };
    // Both counts start from zero, which shows that the sign and the amber found later come from
    // setStale() and aren't part of the normal look.
    QCOMPARE(signs(), 0);
    QCOMPARE(amber(frame->grab().toImage()), 0);

    view->setStale(true, QStringLiteral("bf 400 → 450"));

    QCOMPARE(frame->kind(), CalculationStatus::Kind::OutOfDate);
    QCOMPARE(signs(), 1);
    const QImage marked = frame->grab().toImage();
    // The colour has to fill more than half of the frame, so an amber edge or the sign alone
    // wouldn't do.
    QVERIFY(amber(marked) > marked.width() * marked.height() / 2);
    // "Out of date" is 11 characters long, so left(11) compares just the opening words and leaves
    // the reason after them free.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(frame->label())->text(QAccessible::Name).left(11),
        QStringLiteral("Out of date"));
  }

  // The banner and the hatched border stand around the figures, which are still drawn whole.
  void out_of_date_figures_are_marked_around_not_over() {
    const auto view = openView(computed(kInFlange));
    auto* figures = view->findChild<CalculationFigures*>(QStringLiteral("calculationFigures"));
    // A fixed size makes the pictures before and after comparable. The first one has to be grabbed
    // before setStale(), as it is the measure for the second.
    figures->resize(900, 400);
    const QImage current = figures->grab().toImage();
    const auto fills = [](const QImage& image) {
      return countPixels(image, [](QRgb p) { return near(p, kTensionFill, 3); });
    };
    const auto amberIn = [](const QImage& image, const QRect& area) {
      return countPixels(image.copy(area),
                         [](QRgb p) { return near(p, QColor(255, 214, 102), 6); });
    };

    // Marks the figures directly, without the view, so nothing but their own painting changes
    // between the two pictures.
    figures->setStale(true);
    const QImage stale = figures->grab().toImage();

    QCOMPARE(amberIn(current, current.rect()), 0);
    // The strip is 5 pixels high. At a width of 900 it has 4500 pixels, of which more than 1800
    // must be amber and more than 900 nearly black: enough for stripes, while a plain amber bar
    // would fail.
    const QRect border(0, 0, stale.width(), 5);
    QVERIFY(amberIn(stale, border) > stale.width() * 2);
    QVERIFY(countPixels(stale.copy(border), [](QRgb p) { return qGray(p) < 60; }) >
            stale.width());  // its black stripes
    // The banner's area, 20 pixels high and 10 in from each side. At a width of 900 that is 880 ×
    // 20 = 17600 pixels, and more than 9000 of them must be amber, which leaves room for the words
    // on it.
    QVERIFY(amberIn(stale, QRect(10, 8, stale.width() - 20, 20)) > stale.width() * 10);
    // The strain diagram's fill is drawn in full, a little smaller.
    QVERIFY(fills(stale) > fills(current) / 2);
    // The description follows the mark in both directions, so a screen reader isn't left with the
    // warning after it is taken back.
    QVERIFY(figures->accessibleDescription().startsWith(QStringLiteral("Out of date")));
    figures->setStale(false);
    QVERIFY(!figures->accessibleDescription().startsWith(QStringLiteral("Out of date")));
  }

  void view_of_an_unsolved_section_says_why() {
    const auto view = openView(computed(kNoDepth));
    auto* status = view->findChild<QLabel*>(QStringLiteral("calculationStatus"));
    auto* frame = view->findChild<CalculationStatus*>(QStringLiteral("calculationStatusFrame"));

    // Compared as a whole and not by its start, so nothing such as an Mn of zero may follow the
    // reason.
    QCOMPARE(status->accessibleName(), QStringLiteral("Not solved: d must be greater than 0"));
    QCOMPARE(frame->kind(), CalculationStatus::Kind::NotSolved);
  }

  // Every part is reached with Tab, in the order it is read, and a screen reader hears each
  // by the name it shows.
  void every_part_of_the_view_is_reached_with_tab_and_named_as_shown() {
    const auto view = openView(computed(kInWeb));
    // Until the window is active there is no focus widget to read, and the Tab keys would have
    // nowhere to go.
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    const QStringList expected = {
        QStringLiteral("calculationText"),  QStringLiteral("calculationFigures"),
        QStringLiteral("copyButton"),       QStringLiteral("saveButton"),
        QStringLiteral("printButton"),      QStringLiteral("previewButton"),
        QStringLiteral("closeButton"),      QStringLiteral("calculationStatus"),
        QStringLiteral("recomputeButton"),  QStringLiteral("unitsChoice"),
        QStringLiteral("profileChoice"),    QStringLiteral("muBox"),
        QStringLiteral("titleBlockToggle"), QStringLiteral("titleProject"),
        QStringLiteral("titleJobNumber"),   QStringLiteral("titleMember"),
        QStringLiteral("titleRevision"),    QStringLiteral("titleMadeBy"),
        QStringLiteral("titleMadeDate"),    QStringLiteral("titleCheckedBy"),
        QStringLiteral("titleCheckedDate")};
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("calculationText"));
    QStringList reached;
    // One Tab for each of the 21 names. The focus is read anew on each pass, because the key at
    // the end of the last pass moved it.
    for (int i = 0; i < expected.size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus);
      reached << focus->objectName();
      const QString name = QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name);
      QVERIFY2(!name.isEmpty(), qPrintable(focus->objectName()));
      if (auto* b = qobject_cast<QAbstractButton*>(focus)) {
        // The & marks the access key and isn't shown or spoken: "&Save as PDF…" has to be heard as
        // "Save as PDF…".
        QCOMPARE(name, b->text().remove(QLatin1Char('&')));
      }
      // A box is named as its label; a combo box, whose name on Linux is its current text as
      // Qt gives it, is labelled by its label.
      for (QLabel* label : view->findChildren<QLabel*>()) {
        // A label names the widget that is its buddy; labels without one, or with another, have no
        // say in this name.
        if (label->buddy() != focus) {
          continue;
        }
        const QString shown = label->text().remove(QLatin1Char('&'));
        if (qobject_cast<QComboBox*>(focus)) {
          const auto labels =
              QAccessible::queryAccessibleInterface(focus)->relations(QAccessible::Label);
          QVERIFY2(!labels.isEmpty(), qPrintable(focus->objectName()));
          QCOMPARE(labels.first().first->text(QAccessible::Name), shown);
        } else {
          QCOMPARE(name, shown);
        }
      }
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Compared after the loop, so a wrong order shows against the whole list. The check after it
    // proves that the last Tab came back to the start, so no further stop hides behind the
    // expected ones.
    QCOMPARE(reached, expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("calculationText"));
    QCOMPARE(view->findChild<QPushButton*>(QStringLiteral("saveButton"))->text(),
             QStringLiteral("&Save as PDF…"));
  }

  // The view computes nothing here: the button and the key each emit recomputeRequested once,
  // which makes two. It is for the receiver to solve and to hand in a new calculation.
  void recompute_and_ctrl_r_ask_the_window_for_its_computation() {
    const auto view = openView(computed(kInFlange));
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QSignalSpy asked(view.get(), &CalculationView::recomputeRequested);

    view->findChild<QPushButton*>(QStringLiteral("recomputeButton"))->click();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);

    QCOMPARE(asked.count(), 2);
  }

  // --- The title block

  // Each field is named as labelled, and every edit reaches the calculation a copy or a sheet
  // is made of.
  void title_block_fields_are_named_as_labelled_and_edit_the_calculation() {
    const auto view = openView(computed(kInFlange));
    QSignalSpy edited(view.get(), &CalculationView::titleBlockEdited);
    const QStringList labels = {QStringLiteral("Project"),    QStringLiteral("Job number"),
                                QStringLiteral("Member"),     QStringLiteral("Revision"),
                                QStringLiteral("Made by"),    QStringLiteral("Made on"),
                                QStringLiteral("Checked by"), QStringLiteral("Checked on")};
    const QStringList names = {
        QStringLiteral("titleProject"),   QStringLiteral("titleJobNumber"),
        QStringLiteral("titleMember"),    QStringLiteral("titleRevision"),
        QStringLiteral("titleMadeBy"),    QStringLiteral("titleMadeDate"),
        QStringLiteral("titleCheckedBy"), QStringLiteral("titleCheckedDate")};
    // The two lists run in step: the label at an index names the field at the same index.
    for (qsizetype i = 0; i < names.size(); ++i) {
      auto* edit = view->findChild<QLineEdit*>(names[i]);
      QVERIFY2(edit, qPrintable(names[i]));
      QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name), labels[i]);
      // Each field gets its own value, v0 to v7, so two fields that swap places are found out.
      // Each value takes two keystrokes, and 8 fields × 2 give the 16 signals counted below.
      QTest::keyClicks(edit, QStringLiteral("v%1").arg(i));
    }

    const TitleBlock title = view->calculation().title;
    QCOMPARE(title.project, std::string("v0"));
    QCOMPARE(title.jobNumber, std::string("v1"));
    QCOMPARE(title.member, std::string("v2"));
    QCOMPARE(title.revision, std::string("v3"));
    QCOMPARE(title.madeBy, std::string("v4"));
    QCOMPARE(title.madeDate, std::string("v5"));
    QCOMPARE(title.checkedBy, std::string("v6"));
    QCOMPARE(title.checkedDate, std::string("v7"));
    QCOMPARE(edited.count(), 16);  // a keystroke each
    // The signal carries the whole title block, not just the changed field, so a listener can
    // store it as it is.
    QCOMPARE(edited.last().at(0).value<TitleBlock>().checkedDate, std::string("v7"));
    // A new result keeps what was typed.
    view->setCalculation(computed(kInWeb));
    // The calculation from computed() has no title of its own, and taking it over whole would
    // empty the fields. The view has to keep its title when it takes a new result.
    QCOMPARE(view->calculation().title.member, std::string("v2"));
  }

  void the_title_block_folds_away_to_a_line_that_says_what_it_holds() {
    const auto view = openView(computed(kInFlange));
    TitleBlock title;
    title.member = "B-14";
    title.madeBy = "A. Engineer";
    view->setTitleBlock(title);
    auto* toggle = view->findChild<QToolButton*>(QStringLiteral("titleBlockToggle"));
    auto* summary = view->findChild<QLabel*>(QStringLiteral("titleBlockSummary"));
    auto* member = view->findChild<QLineEdit*>(QStringLiteral("titleMember"));
    QVERIFY(member->isVisible());
    // The summary is empty while the fields are open, as they already show the same words.
    QCOMPARE(summary->text(), QString());

    toggle->click();

    QVERIFY(!view->isTitleBlockShown());
    QVERIFY(!member->isVisible());
    // Only the two filled fields appear, each after its label and parted by a dot; the six empty
    // ones leave no label behind.
    QCOMPARE(summary->text(), QStringLiteral("Member B-14 · Made by A. Engineer"));
    toggle->click();
    QVERIFY(member->isVisible());
  }

  // Each field under the key the side file documents, so a person editing the file finds it.
  void title_block_fields_go_under_their_own_keys() {
    // The revision comes last in this order, although the view shows it fourth. Each value is
    // different, so a field written under another's key fails the test.
    TitleBlock title{"P", "J", "M", "MB", "MD", "CB", "CD", "R"};
    SheetFields fields;

    setTitleBlock(fields, title);

    const std::string text = fields.fileText();
    // The newlines on both sides tie the match to a whole line. Without the first one, a key could
    // be found at the end of a longer key.
    for (const char* line : {"\nproject = P\n", "\njob_number = J\n", "\nmember = M\n",
                             "\nmade_by = MB\n", "\nmade_date = MD\n", "\nchecked_by = CB\n",
                             "\nchecked_date = CD\n", "\nrevision = R\n"}) {
      QVERIFY2(text.find(line) != std::string::npos, line);
    }
    // Goes back through the file's text and not through the object in memory, so writing and
    // reading have to agree on the keys.
    const TitleBlock back = titleBlockOf(SheetFields::fromFileText(text));
    QCOMPARE(back.checkedDate, std::string("CD"));
    QCOMPARE(back.madeBy, std::string("MB"));
    // Keys that aren't there read as empty fields and not as an error.
    QCOMPARE(titleBlockOf(SheetFields()).member, std::string());
  }

  // --- What is saved and copied, and where

  void sheet_file_names_come_from_the_member_or_the_section_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("name");
    QTest::newRow("a beam mark") << QStringLiteral("B-14") << QStringLiteral("B-14.pdf");
    // Without a member the name is made of bf and d, here 400 and 450. A member of blanks alone
    // counts as none, as the next row shows.
    QTest::newRow("no member") << QString() << QStringLiteral("T-beam 400x450.pdf");
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("T-beam 400x450.pdf");
    // Each character that can't stand in a file name becomes one hyphen: the slash, the colon, the
    // star and the question mark of "L2/B:14*?" give "L2-B-14--". The slash matters most, as it
    // would otherwise name a folder.
    QTest::newRow("folders and forbidden characters")
        << QStringLiteral("L2/B:14*?") << QStringLiteral("L2-B-14--.pdf");
    // Leading dots are dropped, since a name that starts with one is hidden on Unix systems.
    QTest::newRow("a hidden name") << QStringLiteral("..B-14") << QStringLiteral("B-14.pdf");
    // Blanks at the ends go, and the two between "14" and "east" become one.
    QTest::newRow("inner blanks") << QStringLiteral(" B 14  east ")
                                  << QStringLiteral("B 14 east.pdf");
  }

  void sheet_file_names_come_from_the_member_or_the_section() {
    QFETCH(QString, member);
    QFETCH(QString, name);
    Calculation calculation = computed(kInFlange);
    calculation.title.member = member.toStdString();

    QCOMPARE(sheetFileName(calculation), name);
  }

  void the_save_dialog_starts_beside_the_defaults_file_with_the_sheets_name() {
    const auto view = openView(computed(kInFlange));
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    TitleBlock title;
    title.member = "B-14";
    view->setTitleBlock(title);
    QString folder;
    QString offered;
    // The dialog runs its own event loop and saveAsPdf() returns only when it is closed, so the
    // handler has to be in place before the call. Registered after it, the test would hang.
    test::whenModal<QFileDialog>([&](QFileDialog* dialog) {
      folder = dialog->directory().absolutePath();
      // This is the object name of the line edit inside Qt's own file dialog; a native dialog of
      // the platform would have no such child.
      offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
      // Cancelled once the names are read, so this test writes no sheet.
      dialog->reject();
    });

    view->saveAsPdf();

    QCOMPARE(folder, QDir(folderPath()).absolutePath());
    QCOMPARE(offered, QStringLiteral("B-14.pdf"));
  }

  // A short word in the view's notice line, and no box to close.
  void a_save_and_a_copy_are_confirmed_in_the_notice_line() {
    const auto view = openView(computed(kInFlange));
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    auto* notice = view->findChild<QLabel*>(QStringLiteral("calculationNotice"));
    const QString pdf = filePath(QStringLiteral("confirmed.pdf"));
    test::whenModal<QFileDialog>([&](QFileDialog* dialog) { test::enterFileName(dialog, pdf); });

    view->saveAsPdf();

    // The notice shows the path with the platform's separators, so the expected text has to be
    // converted in the same way.
    QCOMPARE(notice->text(), QStringLiteral("Saved %1.").arg(QDir::toNativeSeparators(pdf)));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The copy's notice replaces that of the save; the line holds one message at a time.
    view->copyToClipboard();
    QCOMPARE(notice->text(), QStringLiteral("Copied the calculation sheet."));
    QCOMPARE(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name),
             notice->text());
  }

  // A copy or a sheet made while the inputs differ says so in a line of its own, with how.
  void a_copy_or_sheet_made_while_out_of_date_says_so() {
    requirePoppler();
    const auto view = openView(computed(kInFlange));
    view->setStale(true, QStringLiteral("bf 400 → 450"));
    const QString line = QStringLiteral(
        "OUT OF DATE: the inputs in the window had changed since this calculation (bf 400 → "
        "450); it is the calculation of the inputs below.");
    // Emptied first, so that the text read below can only come from this copy.
    QApplication::clipboard()->clear();

    view->copyToClipboard();
    // The sheet's text is wrapped, and the long line looked for may be broken anywhere in it.
    const QString copied = normalised(QApplication::clipboard()->mimeData()->text());
    QVERIFY2(copied.contains(line), qPrintable(copied.left(400)));
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QStringLiteral("OUT OF DATE")));
    QCOMPARE(view->findChild<QLabel*>(QStringLiteral("calculationNotice"))->text(),
             QStringLiteral("Copied the sheet, marked out of date."));

    const QString pdf = filePath(QStringLiteral("stale.pdf"));
    // The writer doesn't ask the view whether it is stale: the caller puts that into the stamp.
    // Given isStale() and the same change, the sheet carries the same line as the copy.
    QVERIFY(writeSheetPdf(pdf, view->calculation(),
                          sheetStampFor(view->isStale(), QStringLiteral("bf 400 → 450")),
                          defaultsFile())
                .ok);
    QVERIFY(normalised(pdfText(pdf)).contains(line));
    // A stamp for a current calculation has no note, even when a change is passed along: the flag
    // decides, not the text.
    QVERIFY(sheetStampFor(false, QStringLiteral("bf 400 → 450")).notes.empty());
  }

  // At a fractional scale factor too (CTest runs this at 1.5): no edge falls between pixels.
  void status_frame_keeps_all_four_edges() {
    const auto view = openView(computed(kInFlange));
    auto* frame = view->findChild<CalculationStatus*>(QStringLiteral("calculationStatusFrame"));
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QImage image = frame->grab().toImage();
    // The measure is the frame's own background, so the test doesn't depend on the colour of the
    // edge, only on its standing out.
    const QColor ground = frame->palette().color(QPalette::Window);
    // Walks count pixels from a start point and asks that at least nine in ten differ from the
    // ground by more than 20 grey levels. Of 200 pixels, 180 must be marked, so a few blended ones
    // are allowed but a missing edge is not.
    const auto edge = [&](QPoint from, QPoint step, int count) {
      int marked = 0;
      for (int i = 0; i < count; ++i) {
        const QPoint p = from + step * i;
        marked += std::abs(qGray(image.pixel(p)) - qGray(ground.rgb())) > 20 ? 1 : 0;
      }
      return marked * 10 >= count * 9;
    };
    // Taken from the image, not from the widget. At a scale factor of 1.5 the last row and column
    // are those of the grabbed pixels, and the widget's size would point inside the frame.
    const int w = image.width();
    const int h = image.height();
    // Each walk starts 4 pixels in and stops 4 short, hence the length less 8. The corners stay
    // out of the count.
    QVERIFY2(edge({4, 0}, {1, 0}, w - 8), "top");
    QVERIFY2(edge({0, 4}, {0, 1}, h - 8), "left");
    QVERIFY2(edge({4, h - 1}, {1, 0}, w - 8), "bottom");
    QVERIFY2(edge({w - 1, 4}, {0, 1}, h - 8), "right");
  }

  void figures_describe_what_they_draw() {
    const auto view = openView(computed(kInWeb));
    auto* figures = view->findChild<QWidget*>(QStringLiteral("calculationFigures"));

    const QString description = figures->accessibleDescription();
    // The same depths as in the text: c for the neutral axis and, for the tension steel, the d of
    // 450. Someone who can't see the drawing gets its numbers from here.
    QVERIFY(description.contains(QStringLiteral("Neutral axis: Depth (mm) 106.96")));
    QVERIFY(description.contains(QStringLiteral("Concrete, flange overhangs Cf")));
    QVERIFY(description.contains(QStringLiteral("Tension steel T: Depth (mm) 450.00")));
  }

  void copy_puts_the_whole_sheet_on_the_clipboard() {
    const auto view = openView(computed(kInWeb));
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QApplication::clipboard()->clear();

    // Alt+C is the access key of the copy button, so this goes through the keyboard and the button
    // and not straight to copyToClipboard().
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);

    // A button's access key clicks it a moment later, as a click would show.
    QTRY_VERIFY(QApplication::clipboard()->mimeData() &&
                !QApplication::clipboard()->mimeData()->text().isEmpty());
    // Fetched again after the wait, because the clipboard owns this object and may replace it when
    // its content changes.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QString text = data->text();
    QVERIFY(text.startsWith(
        QStringLiteral(
            "Calculation sheet\nT beam with double rebar: nominal moment and strain check\n"
            "tbeam " TBEAM_VERSION " · ") +
        QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("\nProject:")));
    QVERIFY(
        text.contains(QStringLiteral("\nResult: OK: Mn = 160.80 kN-m, Under-reinforced Section;")));
    // The step is written with c at three decimals, though the result line rounds it to two: 0.85
    // × 106.957 = 90.913, shown as 90.91. The leading blanks are part of the check, since the
    // plain text is laid out by them.
    QVERIFY(text.contains(QStringLiteral("       a = β1·c = 0.85 × 106.957 = 90.91 mm\n")));
    QVERIFY(data->hasHtml());
    QVERIFY(data->html().contains(QStringLiteral("<h2>7 Strain check (ACI 318-19)</h2>")));
  }

  // What Copy calculation in the window's menu runs, read back from the clipboard: the
  // first worked section's sheet line for line as checked by hand (tests/report/expected),
  // stamped with the program, its version and today's date, and its HTML beside it.
  void copy_calculation_of_the_window_gives_the_sheet_as_checked() {
    Host host;
    CalculationActions actions(&host.window, defaultsFile());
    const Calculation calculation = computed(kInFlange);
    // Giving the actions a result is what enables copying. No view is opened here, so the copy has
    // to work from the window alone.
    actions.resultShown(calculation.section, calculation.result);
    QApplication::clipboard()->clear();

    // The second entry is Copy calculation. The test of the entries' order pins this index; a new
    // entry before it would make this line trigger another one.
    actions.actions()[1]->trigger();

    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    std::vector<std::string> expected = test::physicalLines(expectedSheet());
    // Guards against a checked file that is missing or cut short, and makes the access to the
    // third line below valid.
    QVERIFY(expected.size() > 100);
    // The checked file carries a fixed version and date in its third line. That line is confirmed
    // before it is replaced with those of this build and day, so a shift in the file is reported
    // as such and doesn't overwrite a line of the sheet.
    QCOMPARE(expected[2], std::string("tbeam 9.9.9 · 2000-01-01"));
    expected[2] = "tbeam " TBEAM_VERSION " · " + today();
    QCOMPARE(test::physicalLines(data->text().toStdString()), expected);
    const QString html = data->html();
    for (const QString& piece :
         {QStringLiteral("<!DOCTYPE html>"), QStringLiteral("<title>Calculation sheet</title>"),
          QStringLiteral("<br/>tbeam " TBEAM_VERSION " · ") + QString::fromStdString(today()),
          QStringLiteral("OK</span>: Mn = 168.30&nbsp;kN-&#8288;m, Under-reinforced Section;"),
          QStringLiteral("<td>εt ≥ 0.004 (9.3.3.1)</td><td>met</td>")}) {
      QVERIFY2(html.contains(piece), qPrintable(piece));
    }
    // The marker for the place of the figures has to be replaced or dropped before the HTML
    // reaches the clipboard, or it would be pasted as text.
    QVERIFY(!html.contains(QStringLiteral("[[tbeam figures]]")));
  }

  // The window's copy and tbeam-calc's report of one section say the same, word for word,
  // once each one's own lines are taken out and the wrapping of their widths undone.
  void copy_calculation_and_tbeam_calc_say_the_same() {
    Host host;
    CalculationActions actions(&host.window, defaultsFile());
    const Calculation calculation = computed(kInFlange);
    actions.resultShown(calculation.section, calculation.result);
    QApplication::clipboard()->clear();
    actions.actions()[1]->trigger();
    QVERIFY(QApplication::clipboard()->mimeData());
    // The nine arguments repeat the values of kInFlange in the order of its fields. They are
    // written out by hand, so a changed reference section has to be changed here as well.
    const std::optional<QByteArray> report =
        run(QStringLiteral(TBEAM_CALC_PROGRAM),
            {QStringLiteral("400"), QStringLiteral("100"), QStringLiteral("200"),
             QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("450"),
             QStringLiteral("982"), QStringLiteral("400"), QStringLiteral("25")});
    QVERIFY(report);

    // Joins the wrapped lines again, since the two programs break them at different widths and
    // would differ without differing in words.
    std::vector<std::string> copied =
        test::logicalLines(QApplication::clipboard()->mimeData()->text().toStdString());
    std::vector<std::string> printed = test::logicalLines(report->toStdString());
    // The lines that belong to one side only are taken out by their exact text. Anything else that
    // only one side says stays in and fails the comparison.
    QVERIFY(takeLine(copied, "tbeam " TBEAM_VERSION " · " + today()));
    QVERIFY(takeLine(printed, "tbeam-calc " TBEAM_VERSION));
    // Printed by tbeam-calc alone. The number belongs to this section and the solver's tolerance,
    // so a change to either the start interval or the stopping rule can alter it.
    QVERIFY(takeLine(printed, "Bisection passes: 33"));
    // Two nearly empty reports would also be equal; this makes sure that there was something to
    // compare.
    QVERIFY(copied.size() > 60);
    QCOMPARE(printed, copied);
  }

  void numbers_keep_a_decimal_point_under_a_comma_locale() {
    // Set before the view is built, so that its texts are made under this locale, which by itself
    // writes 48,11.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto view = openView(computed(kInFlange));
    auto* text = view->findChild<QTextBrowser*>(QStringLiteral("calculationText"));

    QVERIFY(text->toPlainText().contains(QStringLiteral("48.11 mm")));
    QVERIFY(!text->toPlainText().contains(QStringLiteral("48,11")));
  }

  // Dark theme: the text follows the theme, the figures keep their white paper.
  void view_is_readable_in_a_dark_theme() {
    // Comes before the view is made, so it is built with the dark colours and not switched to
    // them.
    QApplication::setPalette(darkPalette());
    const auto view = openView(computed(kInFlange));
    auto* text = view->findChild<QTextBrowser*>(QStringLiteral("calculationText"));
    auto* figures = view->findChild<QWidget*>(QStringLiteral("calculationFigures"));

    const QImage page = text->viewport()->grab().toImage();
    // Under 60 counts as ground and over 180 as text; the greys between, such as the smoothed
    // edges of letters, count as neither. More than half must be dark, while text covers little,
    // so 200 light pixels are enough.
    const int dark = countPixels(page, [](QRgb p) { return qGray(p) < 60; });
    const int light = countPixels(page, [](QRgb p) { return qGray(p) > 180; });
    QVERIFY2(dark > page.width() * page.height() / 2, "the text's ground is not dark");
    QVERIFY2(light > 200, "no light text on it");
    const QImage paper = figures->grab().toImage();
    // Near white over more than half of the picture: the figures must not take their ground from
    // the palette.
    QVERIFY(countPixels(paper, [](QRgb p) { return qGray(p) > 245; }) >
            paper.width() * paper.height() / 2);
  }

  // --- The window's entries

  void the_view_opens_from_a_box_with_ctrl_k_and_takes_the_focus() {
    Host host;
    CalculationActions actions(&host.window, defaultsFile());
    actions.resultShown(computed(kInFlange).section, computed(kInFlange).result);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    // The shortcut has to work while a box is being edited, so the key goes to the box and not to
    // the window.
    host.box->setFocus();

    QTest::keyClick(host.box, Qt::Key_K, Qt::ControlModifier);

    QVERIFY(actions.view());
    QVERIFY(actions.view()->isVisible());
    QVERIFY(!actions.view()->isModal());
    // Activation comes from the window system some time after the view is shown, so this waits for
    // it; the focus can be read only after that.
    QTRY_VERIFY(actions.view()->isActiveWindow());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("calculationText"));
    QCOMPARE(host.box->text(), QStringLiteral("400"));  // the key did nothing to the box
  }

  void the_entries_come_in_order_with_their_keys() {
    Host host;
    CalculationActions actions(&host.window, defaultsFile());
    QStringList texts;
    QStringList keys;
    // The order of this list is relied on: other tests reach copy and save by their index in it.
    for (const QAction* action : actions.actions()) {
      texts << action->text();
      keys << action->shortcut().toString(QKeySequence::PortableText);
    }
    QCOMPARE(texts,
             QStringList({QStringLiteral("Show calculation…"), QStringLiteral("Copy calculation"),
                          QStringLiteral("Save calculation sheet as PDF…")}));
    // The portable form of a key is the same on each platform and in each language, unlike the
    // native one.
    QCOMPARE(keys, QStringList({QStringLiteral("Ctrl+K"), QStringLiteral("Ctrl+Shift+C"),
                                QStringLiteral("Ctrl+S")}));
    // Nothing to copy or save before a computation.
    QVERIFY(!actions.actions()[1]->isEnabled());
    QVERIFY(!actions.actions()[2]->isEnabled());
    QCOMPARE(actions.recomputeAction()->shortcut().toString(QKeySequence::PortableText),
             QStringLiteral("Ctrl+R"));
  }

  // The window saves with the view's key: Ctrl+S typed in one of its boxes.
  void the_window_saves_a_sheet_with_the_views_key() {
    Host host;
    CalculationActions actions(&host.window, defaultsFile());
    const Calculation calculation = computed(kInFlange);
    actions.resultShown(calculation.section, calculation.result);
    host.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&host.window));
    host.box->setFocus();
    const QString pdf = filePath(QStringLiteral("window.pdf"));
    // Tells a key that opened no dialog apart from a dialog whose sheet wasn't written.
    bool asked = false;
    test::whenModal<QFileDialog>([&](QFileDialog* dialog) {
      asked = true;
      test::enterFileName(dialog, pdf);
    });

    QTest::keyClick(host.box, Qt::Key_S, Qt::ControlModifier);

    QVERIFY(asked);
    QVERIFY(test::readFile(pdf).startsWith("%PDF-"));
    // A second view, never shown, made only to read the tooltip of its save button.
    CalculationView view(defaultsFile());
    auto* save = view.findChild<QPushButton*>(QStringLiteral("saveButton"));
    // The native form is the one a user reads in a tooltip, so it is compared here and not the
    // portable form.
    const QString key = actions.actions()[2]->shortcut().toString(QKeySequence::NativeText);
    QVERIFY2(save->toolTip().contains(QStringLiteral("(") + key + QStringLiteral(")")),
             qPrintable(save->toolTip()));
  }

  // The view follows each result; an edit makes it out of date until the next one, or
  // until the inputs are back to those of the shown result.
  void the_view_follows_results_and_edits() {
    Host host;
    CalculationActions actions(&host.window, defaultsFile());
    const Calculation first = computed(kInFlange);
    actions.resultShown(first.section, first.result);
    actions.showView();
    CalculationView* view = actions.view();

    // A copy of the shown section with one value changed, as the window would send it while a user
    // types.
    SectionRecord edited = first.section;
    edited.bf = 450;
    actions.inputsChanged(edited);
    QVERIFY(view->isStale());
    QVERIFY(actions.isStale());

    // Going back to 400 makes the result current again with no new computation. The state comes
    // from comparing the inputs with those of the shown result, not from the fact that something
    // was edited.
    edited.bf = 400;
    actions.inputsChanged(edited);
    QVERIFY(!view->isStale());

    const Calculation second = computed(kInWeb);
    // The open view takes over the new result by itself; nothing calls setCalculation() or
    // showView() again.
    actions.resultShown(second.section, second.result);
    QVERIFY(!view->isStale());
    QCOMPARE(view->calculation().section.bf, 250.0);
    auto* text = view->findChild<QTextBrowser*>(QStringLiteral("calculationText"));
    QVERIFY(text->toPlainText().contains(QStringLiteral("106.96 mm")));
  }

  void tooltip_lines_give_c_the_strain_the_class_phi_and_phi_mn() {
    Host host;
    CalculationActions actions(&host.window, defaultsFile());
    // Enough steel to bring the strain between the limits. With c = 256.15, εt = 0.003 × (450 −
    // 256.15) / 256.15 = 0.002270, just above the yield strain of 400 / 200000 = 0.002, so φ =
    // 0.65 + 0.25 × 0.00027 / 0.003 = 0.673. One section thus shows a φ between its two limits and
    // a failed strain check.
    const Calculation c = computed({250, 60, 150, 40, 157, 450, 1800, 400, 20});
    actions.resultShown(c.section, c.result);

    // The checks summary with its words, then c and φMn.
    const QStringList lines = actions.toolTipLines();
    // Six lines in all: the first three and the last two are compared by their text, the fourth
    // only counted.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.mid(0, 3),
             QStringList({QStringLiteral("OK: transition, φ = 0.673 (Table 21.2.2)"),
                          QStringLiteral("NOT OK: εt = 0.002270 < 0.004 (9.3.3.1)"),
                          QStringLiteral("OK: As = 1800 mm² ≥ As,min = 236.25 mm² (9.6.1.2)")}));
    QCOMPARE(lines.mid(4),
             QStringList({QStringLiteral("c = 256.15 mm"), QStringLiteral("φMn = 173.51 kN-m")}));

    // Refused, or no balance found: the window gives the reason itself.
    const Calculation none = computed(kNoDepth);
    actions.resultShown(none.section, none.result);
    QVERIFY(actions.toolTipLines().isEmpty());
    const Calculation unbalanced = computed({400, 100, 200, 500, 200, 450, 982, 400, 0});
    // Makes sure that these inputs get past the solver's checks and fail for lack of a balance.
    // Were they refused instead, the test would only repeat the case above.
    QCOMPARE(unbalanced.result.status, SolveStatus::NoConvergence);
    actions.resultShown(unbalanced.section, unbalanced.result);
    QVERIFY(actions.toolTipLines().isEmpty());
  }

  // --- The sheet as PDF

  void sheet_holds_the_key_numbers_as_text() {
    requirePoppler();
    const Calculation calculation = computed(kInWeb);
    const QString pdf = filePath(QStringLiteral("sheet.pdf"));

    const SheetSaveResult saved = writeSheetPdf(pdf, calculation, sheetStampNow(), defaultsFile());
    QVERIFY2(saved.ok, qPrintable(saved.message));

    const QString text = normalised(pdfText(pdf));
    // Separates a tool that read nothing from a sheet that lacks a phrase.
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    // The numbers can be followed by hand: εt = 0.003 × (450 − 106.957) / 106.957 = 0.009622,
    // As,min = 1.4 / 400 × 150 × 450 = 236.25, and 0.90 × 160.80 = 144.72. Labels of the two
    // diagrams are in the list too, so the figures have to be drawn with real text and not as a
    // picture.
    const QStringList expected = {
        QStringLiteral("tbeam " TBEAM_VERSION),
        QDate::currentDate().toString(Qt::ISODate),
        QStringLiteral("Calculation sheet"),
        QStringLiteral("Width of the flange"),
        QStringLiteral("160.80 kN-m"),
        QStringLiteral("106.96 mm"),
        QStringLiteral("90.91 mm"),
        QStringLiteral("Under-reinforced Section"),
        QStringLiteral("tension-controlled"),
        QStringLiteral("φMn = φ·Mn = 0.90 × 160.80 = 144.72 kN-m"),
        QStringLiteral("εt = 0.009622 ≥ 0.004: met"),
        QStringLiteral("As,min = (1.4 / fy)·bw·d = 0.003500 × 150 × 450 = 236.25 mm²"),
        QStringLiteral("OK εt = 0.009622 ≥ 0.004 (9.3.3.1)"),
        QStringLiteral("Code profile program (the program's own rules)"),
        QStringLiteral("[ACI 318-19 9.6.1.2]"),
        QStringLiteral("Cf = 102.00 kN"),  // a label of the force diagram
        QStringLiteral("εs = 0.009622"),   // one of the strain diagram
        QStringLiteral("Section (notation)"),
        QStringLiteral("page 1 of"),
    };
    for (const QString& piece : expected) {
      QVERIFY2(text.contains(piece), qPrintable(piece));
    }
  }

  // A PDF viewer's title bar and a document list show the title; the creator names us.
  void sheet_pdf_is_titled_after_the_sheet() {
    requirePoppler();
    const QString pdf = filePath(QStringLiteral("sheet.pdf"));
    QVERIFY(writeSheetPdf(pdf, computed(kInFlange), sheetStampNow(), defaultsFile()).ok);

    const std::optional<QByteArray> info = run(pdfinfo_, {pdf});
    QVERIFY(info);
    QStringList fields;
    for (const QString& line : QString::fromUtf8(*info).split(QLatin1Char('\n'))) {
      if (line.startsWith(QStringLiteral("Title:")) ||
          line.startsWith(QStringLiteral("Creator:"))) {
        // Takes what is before the first colon as the field and everything after it as the value,
        // so the colon inside the title itself is kept. Trimming removes the blanks that pdfinfo
        // puts in to line up its columns.
        fields << line.section(QLatin1Char(':'), 0, 0) + QStringLiteral(": ") +
                      line.section(QLatin1Char(':'), 1).trimmed();
      }
    }
    QCOMPARE(fields,
             QStringList({QStringLiteral("Title: Calculation sheet: T beam with double rebar"),
                          QStringLiteral("Creator: tbeam " TBEAM_VERSION)}));
  }

  void sheet_pages_render_with_the_figures_in_dark_ink_on_white_data() {
    QTest::addColumn<bool>("darkTheme");
    QTest::newRow("light theme") << false;
    QTest::newRow("dark theme") << true;
  }

  void sheet_pages_render_with_the_figures_in_dark_ink_on_white() {
    QFETCH(bool, darkTheme);
    requirePoppler();
    if (darkTheme) {
      // Set before the sheet is written, as a colour taken from the palette by mistake would enter
      // the PDF then. Both rows go through the same checks: the theme must make no difference.
      QApplication::setPalette(darkPalette());
    }
    const QString pdf = filePath(QStringLiteral("sheet.pdf"));
    QVERIFY(writeSheetPdf(pdf, computed(kInFlange), sheetStampNow(), defaultsFile()).ok);

    const QImage page = pdfPage(pdf, 1);
    QVERIFY2(!page.isNull(), "pdftoppm made no image");
    // The limits are shares of the page, so they hold for any paper size: more than half near
    // white and more than one in a hundred dark.
    const int all = page.width() * page.height();
    QVERIFY(countPixels(page, [](QRgb p) { return qGray(p) > 245; }) > all / 2);
    QVERIFY2(countPixels(page, [](QRgb p) { return qGray(p) < 100; }) > all / 100,
             "too little dark ink: blank, or light text on white");
    // The figures follow the title block, the checks, the inputs and the assumptions.
    const QImage figures = pdfPage(pdf, 2);
    // The fills are found by colour with a tolerance of 12, wider than the usual 8, and 20 pixels
    // suffice because the page is drawn small.
    QVERIFY(countPixels(figures, [](QRgb p) { return near(p, kCompressionFill, 12); }) > 20);
    QVERIFY(countPixels(figures, [](QRgb p) { return near(p, kTensionFill, 12); }) > 20);
  }

  // Printing paints the same pages through Qt's printer; its PDF output stands in for paper.
  void printing_paints_the_sheet_through_a_printer() {
    requirePoppler();
    const QString pdf = filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // The format and the file name have to be set before painting starts; from then on the printer
    // writes to that file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    // Paints to the printer it is given and needs no file name or defaults file, unlike
    // writeSheetPdf().
    QVERIFY(paintSheet(printer, computed(kInWeb), sheetStampNow()));

    const QString text = normalised(pdfText(pdf));
    QVERIFY(text.contains(QStringLiteral("Calculation sheet")));
    QVERIFY(text.contains(QStringLiteral("φMn = φ·Mn = 0.90 × 160.80 = 144.72 kN-m")));
    QVERIFY(text.contains(QStringLiteral("Stresses and forces")));
  }

  void sheet_of_an_unsolved_section_gives_the_reason() {
    requirePoppler();
    const QString pdf = filePath(QStringLiteral("sheet.pdf"));
    // A section without a result still makes a sheet, and writing it succeeds: the refusal is the
    // content of the sheet, not an error of the save.
    QVERIFY(writeSheetPdf(pdf, computed(kNoDepth), sheetStampNow(), defaultsFile()).ok);

    const QString text = normalised(pdfText(pdf));
    QVERIFY(text.contains(QStringLiteral("Not solved: d must be greater than 0")));
    QVERIFY(text.contains(QStringLiteral("not accepted: must be greater than 0")));
    QVERIFY(text.contains(QStringLiteral("Section (notation)")));
    QVERIFY(text.contains(QStringLiteral("No diagrams: the section was not solved")));
    // Also rules out "φMn =", which contains the same letters. The checks before it make sure that
    // the text was read at all.
    QVERIFY(!text.contains(QStringLiteral("Mn =")));
  }

  void saving_refuses_the_defaults_file_and_names_without_pdf_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");  // "symbolic" or "hard": name is made a link to default.txt
    QTest::newRow("the defaults file itself") << QStringLiteral("default.txt") << QString();
    QTest::newRow("no pdf ending") << QStringLiteral("sheet") << QString();
    QTest::newRow("another ending") << QStringLiteral("sheet.txt") << QString();
    // Both links end in .pdf and so pass the rule on endings. They can be refused only by finding
    // that they lead to the defaults file.
    QTest::newRow("a symbolic link to it")
        << QStringLiteral("link.pdf") << QStringLiteral("symbolic");
    // A hard link is a full second name of the same file, with no target to follow, so comparing
    // resolved paths wouldn't find it; the files themselves have to be compared.
    QTest::newRow("a hard link to it") << QStringLiteral("hard.pdf") << QStringLiteral("hard");
    QTest::newRow("the same file by another path")
        << QStringLiteral("sub/../default.txt") << QString();
  }

  void saving_refuses_the_defaults_file_and_names_without_pdf() {
    QFETCH(QString, name);
    QFETCH(QString, link);
    // The row with "sub/.." needs this folder, as the system can't walk through one that doesn't
    // exist.
    QVERIFY(QDir(folderPath()).mkpath(QStringLiteral("sub")));
    const QByteArray before = readDefaults();
    const std::string target = defaultsPath().toStdString();
    if (link == QStringLiteral("symbolic")) {
      QCOMPARE(::symlink(target.c_str(), filePath(name).toStdString().c_str()), 0);
    } else if (link == QStringLiteral("hard")) {
      QCOMPARE(::link(target.c_str(), filePath(name).toStdString().c_str()), 0);
    }
    // Listed after the links are made, so that they belong to what has to be left unchanged.
    const QStringList filesBefore = QDir(folderPath()).entryList(QDir::Files);

    const SheetSaveResult saved =
        writeSheetPdf(filePath(name), computed(kInFlange), sheetStampNow(), defaultsFile());

    QVERIFY(!saved.ok);
    QVERIFY(!saved.message.isEmpty());
    // The content is compared as well as the list of names: an overwritten defaults file would
    // leave the list the same.
    QCOMPARE(readDefaults(), before);
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files), filesBefore);
  }

  void a_failed_write_says_so_and_leaves_what_was_there_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("folder missing") << QStringLiteral("missing/sheet.pdf");
    // The path leads through default.txt, which is a file, so no folder can be opened or made
    // there.
    QTest::newRow("a file where a folder should be") << QStringLiteral("default.txt/sheet.pdf");
    QTest::newRow("a folder in the file's place") << QStringLiteral("taken.pdf");
  }

  void a_failed_write_says_so_and_leaves_what_was_there() {
    QFETCH(QString, name);
    // Made for each row, though only the last one writes to its name. The folder listing is then
    // the same in the three rows.
    QVERIFY(QDir(folderPath()).mkpath(QStringLiteral("taken.pdf")));
    // Folders are listed as well as files, so a folder made for the missing path, or a partial
    // file left behind, would show.
    const QStringList before =
        QDir(folderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const SheetSaveResult saved =
        writeSheetPdf(filePath(name), computed(kInFlange), sheetStampNow(), defaultsFile());

    QVERIFY(!saved.ok);
    QVERIFY(!saved.message.isEmpty());
    QCOMPARE(QDir(folderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QFileInfo(filePath(QStringLiteral("taken.pdf"))).isDir());
  }

  void saving_replaces_an_older_sheet_whole() {
    const QString pdf = filePath(QStringLiteral("sheet.pdf"));
    // The old content isn't a PDF, so the checks on the start and the end of the file can't be met
    // by what was there.
    test::writeFile(pdf, "an older sheet");

    QVERIFY(writeSheetPdf(pdf, computed(kInFlange), sheetStampNow(), defaultsFile()).ok);

    const QByteArray written = test::readFile(pdf);
    QVERIFY(written.startsWith("%PDF-"));
    // The closing mark of a PDF: a sheet cut off in the middle would have the right start but not
    // this.
    QVERIFY(written.trimmed().endsWith("%%EOF"));
    // Only the two known files may remain, so nothing used on the way to the finished sheet is
    // left beside it.
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files),
             QStringList({QStringLiteral("default.txt"), QStringLiteral("sheet.pdf")}));
  }

  // Ctrl+S in the view, a name typed in the file dialog, Enter: the sheet is written.
  void the_view_saves_a_sheet_with_the_keyboard_alone() {
    const auto view = openView(computed(kInFlange));
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    const QString pdf = filePath(QStringLiteral("typed.pdf"));
    bool asked = false;
    test::whenModal<QFileDialog>([&](QFileDialog* dialog) {
      // Set when the dialog appears, so a shortcut that does nothing is told apart from a save
      // that fails.
      asked = true;
      test::enterFileName(dialog, pdf);
    });

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);

    QVERIFY(asked);
    QVERIFY(test::readFile(pdf).startsWith("%PDF-"));
  }

  // A slip in the dialog that names the defaults file is refused, and the user is told.
  void the_view_will_not_save_over_the_defaults_file() {
    const auto view = openView(computed(kInFlange));
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    const QByteArray before = readDefaults();
    // Overwriting an existing file may be confirmed in a box of its own first: yes to that,
    // and the warning that follows is read and closed.
    const test::MessageBoxReader boxes;
    // Types the full path of the defaults file, as a user might who picks it in the list by
    // mistake.
    test::whenModal<QFileDialog>(
        [this](QFileDialog* dialog) { test::enterFileName(dialog, defaultsPath()); });

    view->saveAsPdf();

    // The refusal has to reach the user in a message box. Leaving the file alone without a word
    // would look like a save that worked.
    QVERIFY2(boxes.told().contains(QStringLiteral("not saved")), qPrintable(boxes.told()));
    QCOMPARE(readDefaults(), before);
  }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the code moc generates
// for it is included right below; without it the program wouldn't link.
TBEAM_QTEST_MAIN(CalculationViewTest)
#include "tst_calculation_view.moc"
