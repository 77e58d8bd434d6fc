#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBrowser>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "tests/support/reference_sections.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/qt_test_main.h"
#include "ui/calculation_actions.h"
#include "ui/calculation_document.h"
#include "ui/calculation_view.h"
#include "ui/form_palette.h"
#include "ui/form_t.h"

// The calculation view's choices in the real window: the units it shows, the rules it solves
// by and the factored moment it checks; what each changes (the view, its copy and its PDF)
// and what none does (the window's boxes, result and tooltip); when a typed Mu counts; and
// the choices kept in the side file beside default.txt, an old or a mangled one included.

using tbeam::CalculationActions;
using tbeam::CalculationView;
using tbeam::SectionInputs;
using tbeam::test::numberAfter;

namespace {

// A T beam of a floor in inch-pound units (published solution of exercise 3-8: bf 44, hf 4,
// bw 12, d 23.5 in, As 6.00 in², f'c 3000, fy 60000 psi; a 3.21 in, Mn 656.9 ft-k, φMn
// 591.2 ft-k), as reference_sections.h records it.
const tbeam::test::UsCustomaryExample& floorTBeam() {
  for (const auto& example : tbeam::test::kUsCustomaryExamples) {
    if (std::string_view(example.name) == "Exercise3_8TBeamOfAFloor") {
      return example;
    }
  }
  return tbeam::test::kUsCustomaryExamples.front();
}

// A rectangle 300 × 500 mm, As 4400 mm², fy 400, f'c 56 MPa. Worked by hand: β1 = 0.6643 by
// the program's rule and 0.65 by ACI 318-19 Table 22.2.2.4.3; a = 1760000 / (0.85 × 56 × 300)
// = 123.25 mm either way, so Mn = 771.54 kN-m by both; but c = 185.54 mm gives εt = 0.005085,
// tension-controlled, and c = 189.61 mm gives εt = 0.004911, transition.
constexpr SectionInputs kBetaSplitsTheClass = {300, 200, 300, 40, 0, 500, 4400, 400, 56};

// The nine inputs as the defaults file holds them, each in the shortest digits that read
// back exactly.
QByteArray defaultsFor(const SectionInputs& inputs) {
  QByteArray file;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, inputs[i]).ptr;
    file += QByteArray(text, static_cast<qsizetype>(end - text));
    file += i == 6 ? "\r\n" : i == 8 ? "\r\n" : ",";
  }
  return file;
}

bool within(double actual, double printed, double relative) {
  return std::fabs(actual - printed) <= relative * std::fabs(printed);
}

}  // namespace

class CalculationChoicesTest : public QObject, private tbeam::test::FormFixture {
  Q_OBJECT

 private:
  CalculationView* view() { return calculationView(); }
  QComboBox* unitsBox() { return view()->findChild<QComboBox*>(QStringLiteral("unitsChoice")); }
  QComboBox* profileBox() { return view()->findChild<QComboBox*>(QStringLiteral("profileChoice")); }
  QLineEdit* muBox() { return view()->findChild<QLineEdit*>(QStringLiteral("muBox")); }
  QString status() {
    return view()->findChild<QLabel*>(QStringLiteral("calculationStatus"))->accessibleName();
  }
  // The text as read, a no-break space as a space and a no-break hyphen as a hyphen.
  QString viewText() {
    return view()
        ->findChild<QTextBrowser*>(QStringLiteral("calculationText"))
        ->toPlainText()
        .replace(QChar::Nbsp, QLatin1Char(' '))
        .replace(QChar(0x2011), QLatin1Char('-'));
  }
  QString sideFile() {
    return QString::fromUtf8(tbeam::test::readFile(filePath(QStringLiteral("default.sheet.txt"))));
  }

  // Starts the window on inputs and opens the view with Ctrl+K.
  bool openViewOn(const SectionInputs& inputs) {
    startActiveWindow(defaultsFor(inputs));
    return openView();
  }

  bool openView() {
    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);
    return QTest::qWaitFor([this] { return view() != nullptr && view()->isActiveWindow(); });
  }

  // Picks item of a choice from the keyboard, as a user steps through a closed combo box.
  static void choose(QComboBox* box, int item) {
    box->setFocus(Qt::TabFocusReason);
    while (box->currentIndex() != item) {
      QTest::keyClick(box, box->currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
    }
  }

  // Types text into the Mu box over what it holds; Return applies it when pressed.
  void typeMu(const QString& text, bool pressReturn) {
    muBox()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(muBox(), Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
      QTest::keyClick(muBox(), Qt::Key_Delete);
    } else {
      QTest::keyClicks(muBox(), text);
    }
    if (pressReturn) {
      QTest::keyClick(muBox(), Qt::Key_Return);
    }
  }

  // The floor's T beam in US customary units by ACI 318-19's inch-pound rules, against Mu.
  void openTheFloorBeamInUsUnits(const QString& Mu) {
    QVERIFY(openViewOn(tbeam::test::siInputs(floorTBeam().inputs)));
    choose(unitsBox(), 1);
    choose(profileBox(), 1);
    typeMu(Mu, true);
  }

 private Q_SLOTS:
  void init() { makeFolder(); }
  void cleanup() {
    QApplication::setPalette(QPalette());
    QApplication::clipboard()->clear();
    removeWindowAndFolder();
  }

  // --- Units, rules and Mu in the view

  void us_units_and_the_code_give_the_published_t_beam_in_kip_feet_checked_against_mu() {
    openTheFloorBeamInUsUnits(QStringLiteral("550"));
    const auto& book = floorTBeam();

    QVERIFY2(status().startsWith(QStringLiteral("OK: Mn = ")), qPrintable(status()));
    QVERIFY(within(numberAfter(status(), QStringLiteral("Mn = ")), book.Mn, book.relative));
    QVERIFY(within(numberAfter(status(), QStringLiteral("φMn = ")), book.phiMn, book.relative));
    QVERIFY(status().contains(QStringLiteral(" kip-ft")));
    // 550 / 591.2 = 0.930 by the book's figures.
    QVERIFY(within(numberAfter(status(), QStringLiteral("utilisation ")), 550 / book.phiMn,
                   book.relative));
    QVERIFY(status().contains(QStringLiteral("Mu = 550 kip-ft")));
    QVERIFY(viewText().contains(QStringLiteral("aci318-19-us (ACI 318-19 in inch-pound units)")));
    QVERIFY(viewText().contains(QStringLiteral("Mu = 550 kip-ft ≤ φMn")));
    const QString text = viewText();
    const QString depth = text.mid(text.indexOf(QStringLiteral("Block depth a"))).simplified();
    QVERIFY2(within(numberAfter(depth, QStringLiteral("Block depth a ")), book.a, 0.005),
             qPrintable(depth.left(40)));
    QVERIFY(depth.contains(QStringLiteral(" in (within the flange)")));
    // T = As·fy = 6.00 in² × 60 ksi = 360 kip, in the figures' description too.
    const QString figures =
        view()->findChild<QWidget*>(QStringLiteral("calculationFigures"))->accessibleDescription();
    QVERIFY2(figures.contains(QStringLiteral("Force (kip) 360.00 tension")), qPrintable(figures));
    QVERIFY(figures.contains(QStringLiteral("Depth (in) 23.500")));
    QCOMPARE(muBox()->accessibleName(), QStringLiteral("Mu (kip-ft)"));
    QCOMPARE(profileBox()->currentText(), QStringLiteral("ACI 318-19, inch-pound"));
  }

  // The window is the program's, in SI, whatever the view shows: its boxes, its result and
  // its tooltip stay as they were.
  void the_windows_boxes_result_and_tooltip_stay_the_programs_in_si() {
    QVERIFY(openViewOn(tbeam::test::siInputs(floorTBeam().inputs)));
    const QString result = label("Label10")->text();
    const QString tooltip = resultToolTip();
    const QString asBox = box(7)->text();

    choose(unitsBox(), 1);
    choose(profileBox(), 1);
    typeMu(QStringLiteral("600"), true);

    QCOMPARE(label("Label10")->text(), result);
    QCOMPARE(resultToolTip(), tooltip);
    QVERIFY(!tooltip.contains(QStringLiteral("kip")));
    QCOMPARE(box(7)->text(), asBox);
    QVERIFY(status().startsWith(QStringLiteral("NOT OK")));
  }

  // 600 kip-ft > φMn = 591.2 kip-ft: the headline says so in the view, in the copy from the
  // view and from the window's menu, and on the PDF.
  void a_mu_above_phi_mn_makes_the_headline_not_ok_everywhere_the_sheet_goes() {
    openTheFloorBeamInUsUnits(QStringLiteral("600"));

    QVERIFY2(status().startsWith(QStringLiteral("NOT OK: Mu = 600 kip-ft > φMn = ")),
             qPrintable(status()));
    view()->copyToClipboard();
    QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.contains(QStringLiteral("Result: NOT OK: Mu = 600 kip-ft > φMn")),
             qPrintable(copied.left(1200)));
    QApplication::clipboard()->clear();
    window().findChild<QAction*>(QStringLiteral("copyCalculation"))->trigger();
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("NOT OK: Mu = 600 kip-ft")));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
      QSKIP("pdftotext is missing: install poppler-utils (scripts/setup-deps)");
    }
    const QString pdf = filePath(QStringLiteral("B-1.pdf"));
    QVERIFY(tbeam::writeSheetPdf(pdf, view()->calculation(), tbeam::sheetStampNow(),
                                 defaultsPath().toStdString())
                .ok);
    QProcess process;
    process.start(pdftotext, {pdf, QStringLiteral("-")});
    QVERIFY(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput()).simplified();
    QVERIFY2(text.contains(QStringLiteral("NOT OK: Mu = 600 kip-ft > φMn")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("US customary")));
  }

  // The moment checked is the one typed, in the unit it was typed in: other units show it
  // converted as the sheet writes it (550 kip-ft = 550 × 1.3558179483314004 kN-m, 1 kip-ft
  // being 4448.2216152605 N × 0.3048 m), the check stays the same to its last figure.
  void other_units_show_the_moment_converted_and_check_the_same_one() {
    openTheFloorBeamInUsUnits(QStringLiteral("550"));
    const double utilisation = numberAfter(status(), QStringLiteral("utilisation "));

    choose(unitsBox(), 0);

    QCOMPARE(muBox()->text(), QStringLiteral("745.69987158227"));
    QCOMPARE(muBox()->accessibleName(), QStringLiteral("Mu (kN-m)"));
    QCOMPARE(profileBox()->currentText(), QStringLiteral("ACI 318-19, SI"));
    QVERIFY2(status().contains(QStringLiteral("Mu = 745.69987158227 kN-m")), qPrintable(status()));
    QVERIFY(!view()->isStale());
    choose(profileBox(), 0);
    choose(profileBox(), 1);
    choose(unitsBox(), 1);
    QCOMPARE(muBox()->text(), QStringLiteral("550"));
    QCOMPARE(numberAfter(status(), QStringLiteral("utilisation ")), utilisation);
    QVERIFY(sideFile().contains(QStringLiteral("\nmu = 550 kip-ft\n")));
  }

  // Where the program's β1 and the code's give another class, the status says both and why,
  // whichever rules are chosen.
  void the_status_gives_both_answers_where_the_rules_differ() {
    QVERIFY(openViewOn(kBetaSplitsTheClass));
    const QString note = QStringLiteral(
        "β1 = 0.65 by ACI 318-19 Table 22.2.2.4.3, 0.6643 by the program's rule (f'c = 56 MPa): "
        "Mn = 771.54 kN-m by the code, 771.54 kN-m by the program; transition by the code, "
        "tension-controlled by the program");
    QVERIFY2(status().contains(QStringLiteral("\nNote: ") + note), qPrintable(status()));
    QVERIFY(status().contains(QStringLiteral("tension-controlled, φ = 0.90")));

    choose(profileBox(), 1);

    QVERIFY2(status().contains(QStringLiteral("\nNote: ") + note), qPrintable(status()));
    QVERIFY(status().contains(QStringLiteral("; transition, φ = ")));
    QVERIFY(viewText().contains(note));
  }

  // --- When a typed Mu counts

  // As an edit of the window's boxes does, a Mu typed makes the view out of date, and says
  // how; Return in its box, or Recompute, applies it.
  void a_typed_mu_is_out_of_date_until_return_or_recompute() {
    QVERIFY(openViewOn(kBetaSplitsTheClass));
    QSignalSpy asked(window().findChild<CalculationActions*>(),
                     &CalculationActions::recomputeRequested);

    typeMu(QStringLiteral("600"), false);
    QVERIFY(view()->isStale());
    QVERIFY2(status().startsWith(QStringLiteral("Out of date")), qPrintable(status()));
    QVERIFY(status().contains(QStringLiteral("(Mu none → 600 kN-m)")));
    QVERIFY(!status().contains(QStringLiteral("Mu = 600")));
    QVERIFY(view()->windowTitle().contains(QStringLiteral("out of date")));

    QTest::keyClick(muBox(), Qt::Key_Return);
    QVERIFY(!view()->isStale());
    QVERIFY(status().contains(QStringLiteral("Mu = 600 kN-m")));
    QCOMPARE(asked.count(), 0);

    typeMu(QStringLiteral("700"), false);
    QTest::keyClick(muBox(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!view()->isStale());
    QVERIFY(status().contains(QStringLiteral("Mu = 700 kN-m")));
    QCOMPARE(asked.count(), 1);

    typeMu(QStringLiteral("800"), false);
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QTest::keyClick(box(1), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(status().contains(QStringLiteral("Mu = 800 kN-m")));
    QCOMPARE(asked.count(), 2);

    typeMu(QString(), true);
    QVERIFY(!status().contains(QStringLiteral("Mu =")));
    QVERIFY(sideFile().contains(QStringLiteral("\nmu = \n")));
  }

  // A copy made while a Mu is typed and not applied says that it is out of date, and how.
  void a_copy_made_while_a_mu_is_typed_is_marked_out_of_date() {
    QVERIFY(openViewOn(kBetaSplitsTheClass));
    typeMu(QStringLiteral("600"), false);

    window().findChild<QAction*>(QStringLiteral("copyCalculation"))->trigger();

    const QString copied = QApplication::clipboard()->text();
    QVERIFY2(copied.contains(QStringLiteral("OUT OF DATE")), qPrintable(copied.left(600)));
    QVERIFY(copied.contains(QStringLiteral("Mu none → 600 kN-m")));
  }

  void a_mu_that_is_not_a_moment_marks_its_box_and_checks_nothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    QTest::newRow("a decimal comma") << QStringLiteral("12,5") << QStringLiteral("is not a number");
    QTest::newRow("a word") << QStringLiteral("lots") << QStringLiteral("is not a number");
    QTest::newRow("negative") << QStringLiteral("-50")
                              << QStringLiteral(
                                     "must not be negative: give the sagging moment "
                                     "as a positive number");
    QTest::newRow("beyond a double")
        << QStringLiteral("1e400") << QStringLiteral("is out of range");
  }

  void a_mu_that_is_not_a_moment_marks_its_box_and_checks_nothing() {
    QFETCH(QString, typed);
    QFETCH(QString, why);
    QVERIFY(openViewOn(kBetaSplitsTheClass));
    typeMu(QStringLiteral("600"), true);

    typeMu(typed, true);

    QCOMPARE(muBox()->palette().color(QPalette::Base), tbeam::misreadingTint());
    const QString told = QStringLiteral("Mu %1: the section is checked against no moment").arg(why);
    QCOMPARE(muBox()->toolTip(), told);
    QVERIFY(muBox()->accessibleDescription().endsWith(told));
    QVERIFY(!status().contains(QStringLiteral("Mu =")));
    QVERIFY(!view()->isStale());
    typeMu(QStringLiteral("600"), true);
    QVERIFY(muBox()->palette().color(QPalette::Base) != tbeam::misreadingTint());
  }

  // The pale amber of a box that does not read keeps dark ink in a dark theme.
  void a_mu_box_that_does_not_read_stays_readable_in_a_dark_theme() {
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(28, 28, 30));
    dark.setColor(QPalette::Text, QColor(235, 235, 235));
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    QApplication::setPalette(dark);
    QVERIFY(openViewOn(kBetaSplitsTheClass));
    QCOMPARE(muBox()->palette().color(QPalette::Text), QColor(235, 235, 235));

    typeMu(QStringLiteral("lots"), false);

    QCOMPARE(muBox()->palette().color(QPalette::Base), tbeam::misreadingTint());
    QVERIFY(muBox()->palette().color(QPalette::Text).lightness() < 60);
  }

  // --- The side file

  // Kept beside default.txt, which stays as it was, and back at the next start.
  void the_choices_are_kept_beside_default_txt_and_come_back_at_the_next_start() {
    openTheFloorBeamInUsUnits(QStringLiteral("550"));
    const QByteArray defaults = readDefaults();

    QVERIFY2(
        sideFile().contains(QStringLiteral("\nunits = us\nprofile = aci318-19\nmu = 550 kip-ft\n")),
        qPrintable(sideFile()));
    QCOMPARE(readDefaults(), defaults);

    removeWindow();
    showActiveWindow();
    QVERIFY(openView());
    QCOMPARE(unitsBox()->currentIndex(), 1);
    QCOMPARE(profileBox()->currentIndex(), 1);
    QCOMPARE(muBox()->text(), QStringLiteral("550"));
    QVERIFY(status().contains(QStringLiteral("Mu = 550 kip-ft")));
    QCOMPARE(view()->calculation().analysis.profile->name, std::string("aci318-19-us"));
  }

  // A side file of an older version, or one a person or another program mangled, gives its
  // title block and the defaults for the rest; the lines that did not read are mended in
  // their places when the choices are next kept.
  void an_old_or_mangled_side_file_gives_its_title_and_the_defaults() {
    tbeam::test::writeFile(filePath(QStringLiteral("default.sheet.txt")),
                           "# mine\nmember = B-7\nunits = imperial\nprofile = eurocode\n"
                           "mu = 12,5 kN-m\nview_size = 800 700\n");
    QVERIFY(openViewOn(kBetaSplitsTheClass));

    QCOMPARE(view()->titleBlock().member, std::string("B-7"));
    QCOMPARE(unitsBox()->currentIndex(), 0);
    QCOMPARE(profileBox()->currentIndex(), 0);
    QCOMPARE(muBox()->text(), QString());
    QVERIFY(status().startsWith(QStringLiteral("OK: Mn = 771.54 kN-m")));

    choose(unitsBox(), 1);

    QCOMPARE(sideFile(), QStringLiteral("# mine\nmember = B-7\nunits = us\nprofile = program\n"
                                        "mu = \nview_size = 800 700\n"));
  }

  // A folder where the side file should be: the choices work for this run, the view says
  // that they are not kept, and nothing is written there.
  void an_unreadable_side_file_leaves_the_choices_to_this_run() {
    QVERIFY(QDir(folderPath()).mkdir(QStringLiteral("default.sheet.txt")));
    QVERIFY(openViewOn(kBetaSplitsTheClass));

    choose(unitsBox(), 1);

    QVERIFY(status().contains(QStringLiteral("kip-ft")));
    QCOMPARE(view()->findChild<QLabel*>(QStringLiteral("calculationNotice"))->text(),
             QStringLiteral("The units, profile and Mu are not kept: default.sheet.txt is not a "
                            "regular file."));
    QVERIFY(QFileInfo(filePath(QStringLiteral("default.sheet.txt"))).isDir());
  }

  // --- The keyboard

  // Each choice is reached by its label's access key.
  void each_choice_is_reached_by_its_access_key() {
    QVERIFY(openViewOn(kBetaSplitsTheClass));
    const struct {
      Qt::Key key;
      const char* name;
    } keys[] = {{Qt::Key_U, "unitsChoice"}, {Qt::Key_F, "profileChoice"}, {Qt::Key_M, "muBox"}};
    for (const auto& [key, name] : keys) {
      QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
  }
};

TBEAM_QTEST_MAIN(CalculationChoicesTest)

#include "tst_calculation_choices.moc"
