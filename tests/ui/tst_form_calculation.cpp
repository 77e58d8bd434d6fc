#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>

#include "tests/ui/form_fixture.h"
#include "tests/ui/modal_dialogs.h"
#include "tests/ui/qt_test_main.h"
#include "ui/calculation_view.h"
#include "ui/form_t.h"

// The calculation in the window: the result's tooltip, the view opened from the keyboard
// and kept in step with edits and RUN, the menu's entries, and the sheet saved or copied.

using tbeam::CalculationView;
using tbeam::test::enterFileName;
using tbeam::test::menuEntriesOn;
using tbeam::test::MessageBoxReader;
using tbeam::test::numberAfter;
using tbeam::test::whenModal;

namespace {

// The second worked section with As = 1800 mm²: "Under-reinforced" by the window's test,
// yet εt ≈ 0.0023 and φ ≈ 0.67, short of the 0.004 that ACI 318-19 9.3.3.1 asks of a beam.
const QStringList kTransitionSection = {
    QStringLiteral("250"),  QStringLiteral("60"),  QStringLiteral("150"),
    QStringLiteral("40"),   QStringLiteral("157"), QStringLiteral("450"),
    QStringLiteral("1800"), QStringLiteral("400"), QStringLiteral("20")};

}  // namespace

class FormCalculationTest : public QObject, private tbeam::test::FormFixture {
  Q_OBJECT

 private:
  CalculationView* view() { return calculationView(); }
  QString viewText() {
    return view()->findChild<QTextBrowser*>(QStringLiteral("calculationText"))->toPlainText();
  }
  QString viewStatus() {
    return view()->findChild<QLabel*>(QStringLiteral("calculationStatus"))->accessibleName();
  }

  // Opens the view with Ctrl+K and turns back to the window, as a user who goes on editing.
  bool openViewAndGoBackToTheWindow() {
    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);
    if (view() == nullptr) {
      return false;
    }
    window().activateWindow();
    return QTest::qWaitForWindowActive(&window());
  }

  // Types new texts into the nine boxes, as a user would, and presses RUN with Return.
  void enterAndRun(const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) {
      QLineEdit* edit = box(i + 1);
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, texts[i]);
    }
    QVERIFY(run()->isVisible());
    run()->setFocus();
    QTest::keyClick(run(), Qt::Key_Return);
    QVERIFY(!run()->isVisible());
  }

 private Q_SLOTS:
  void init() { makeFolder(); }
  void cleanup() { removeWindowAndFolder(); }

  // --- The result's tooltip

  void the_result_tooltip_gives_c_the_strain_check_and_phi_mn_after_start_up() {
    startActiveWindow();

    const QStringList lines = resultToolTip().split(QLatin1Char('\n'));
    QCOMPARE(lines.mid(0, 2), QStringList({QStringLiteral("Mn = 211.40 kN-m"),
                                           QStringLiteral("Under-reinforced Section")}));
    QVERIFY(lines.size() >= 8);
    QCOMPARE(lines[2], QStringLiteral("OK: tension-controlled, φ = 0.90 (Table 21.2.2)"));
    QVERIFY(lines[3].startsWith(QStringLiteral("OK: εt = ")));
    QVERIFY(lines[6].startsWith(QStringLiteral("c = ")));
    // 0.90 × 211.40 kN-m, to the rounding of the shown Mn.
    QVERIFY(qAbs(numberAfter(lines[7], QStringLiteral("φMn = ")) - 190.26) <= 0.01);
  }

  void the_result_tooltip_follows_an_edit_and_run() {
    startActiveWindow();
    enterAndRun(kTransitionSection);

    const QString tip = resultToolTip();
    QVERIFY2(tip.startsWith(QStringLiteral("Mn = ")), qPrintable(tip));
    QVERIFY(tip.contains(QStringLiteral("\nUnder-reinforced Section\n")));
    QVERIFY(qAbs(numberAfter(tip, QStringLiteral("εt = ")) - 0.0023) <= 0.00005);
    QVERIFY(tip.contains(QStringLiteral("\nOK: transition, φ = ")));
    QVERIFY(tip.contains(QStringLiteral("\nNOT OK: εt = ")));
    QVERIFY(qAbs(numberAfter(tip, QStringLiteral("transition, φ = ")) - 0.67) <= 0.005);
    QVERIFY(!tip.contains(QStringLiteral("190.26")));
  }

  void an_edit_leaves_no_strain_check_in_the_tooltip() {
    startActiveWindow();
    box(1)->setFocus();
    QTest::keyClicks(box(1), QStringLiteral("5"));

    QCOMPARE(resultToolTip(), QStringLiteral("Inputs changed: press RUN for their result"));
  }

  // --- The view

  // Ctrl+K from the box that has the focus at start-up: no mouse anywhere.
  void the_view_opens_with_ctrl_k_and_shows_the_shown_result() {
    startActiveWindow();
    QCOMPARE(QApplication::focusWidget(), box(1));

    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);

    QVERIFY(view());
    QTRY_VERIFY(view()->isActiveWindow());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("calculationText"));
    QVERIFY(
        viewStatus().startsWith(QStringLiteral("OK: Mn = 211.40 kN-m, Under-reinforced Section")));
    QVERIFY(viewText().contains(QStringLiteral("Width of the flange")));
    QVERIFY(viewText().contains(QStringLiteral("750")));
    QVERIFY(viewText().contains(QStringLiteral("tension-controlled")));
    QCOMPARE(box(1)->text(), QStringLiteral("750"));
  }

  void the_view_says_out_of_date_after_an_edit_and_follows_the_next_run() {
    startActiveWindow();
    QVERIFY(openViewAndGoBackToTheWindow());

    box(7)->setFocus();
    QTest::keyClick(box(7), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box(7), QStringLiteral("1800"));
    QVERIFY(view()->isStale());
    QVERIFY(viewStatus().startsWith(QStringLiteral("Out of date")));
    QVERIFY(viewText().contains(QStringLiteral("982")));  // still the computed section's

    enterAndRun(kTransitionSection);
    QVERIFY(!view()->isStale());
    QVERIFY(viewStatus().contains(QStringLiteral("Under-reinforced Section; transition")));
    QVERIFY(viewText().contains(QStringLiteral("< 0.004: not met")));
    QVERIFY(viewText().contains(QStringLiteral("1800")));
  }

  // Clearing a box keeps the labels (a zero is no edit of the look), but the inputs are no
  // longer those of the result; typing the value back makes them so again.
  void the_view_compares_the_inputs_not_the_look() {
    startActiveWindow();
    QVERIFY(openViewAndGoBackToTheWindow());

    box(5)->setFocus();
    QTest::keyClick(box(5), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(5), Qt::Key_Backspace);
    QVERIFY(!run()->isVisible());
    QVERIFY(view()->isStale());

    QTest::keyClicks(box(5), QStringLiteral("402"));
    QVERIFY(!view()->isStale());
  }

  // --- Recompute

  // An edit to 0 keeps RUN hidden and the old result shown, as the window always did; the
  // view's Recompute computes the boxes all the same, and saves them.
  void recompute_after_an_edit_to_zero_brings_the_result_and_the_view_up_to_date() {
    startActiveWindow();
    QVERIFY(openViewAndGoBackToTheWindow());
    box(5)->setFocus();
    QTest::keyClick(box(5), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(5), Qt::Key_0);
    QVERIFY(!run()->isVisible());
    QCOMPARE(label("Label10")->text(), QStringLiteral("211.40"));
    QVERIFY(view()->isStale());
    QVERIFY(viewStatus().contains(QStringLiteral("(A's 402 → 0)")));

    view()->findChild<QPushButton*>(QStringLiteral("recomputeButton"))->click();

    QVERIFY(!view()->isStale());
    QVERIFY(label("Label10")->text() != QStringLiteral("211.40"));
    QVERIFY(!run()->isVisible());
    QCOMPARE(view()->calculation().section.AsPrime, 0.0);
    QVERIFY(viewStatus().startsWith(QStringLiteral("OK: Mn = ") + label("Label10")->text()));
    QCOMPARE(readDefaults(), QByteArray("750,120,300,60,0,540,982\r\n400,25\r\n"));
  }

  void ctrl_r_in_the_window_recomputes_whether_run_is_shown_or_not() {
    startActiveWindow();
    QTest::keyClick(box(5), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(5), Qt::Key_Backspace);  // A's 0, RUN hidden
    QTest::keyClick(box(5), Qt::Key_R, Qt::ControlModifier);
    const QString withoutCompressionSteel = label("Label10")->text();
    QVERIFY(withoutCompressionSteel != QStringLiteral("211.40"));

    QTest::keyClicks(box(1), QStringLiteral("0"));  // bf 7500, RUN shown
    QVERIFY(run()->isVisible());
    QTest::keyClick(box(1), Qt::Key_R, Qt::ControlModifier);

    QVERIFY(!run()->isVisible());
    QVERIFY(!label("Label10")->text().isEmpty());
    QVERIFY(label("Label10")->text() != withoutCompressionSteel);
    QCOMPARE(box(1)->text(), QStringLiteral("7500"));
  }

  // The tooltip keeps the last result's values while the labels show it, and says first
  // that the boxes no longer hold its inputs.
  void the_tooltip_says_out_of_date_and_keeps_the_old_values() {
    startActiveWindow();
    const QStringList before = resultToolTip().split(QLatin1Char('\n'));
    QTest::keyClick(box(5), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box(5), Qt::Key_Backspace);

    const QStringList lines = resultToolTip().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0),
             QStringLiteral("\u26A0 Out of date: the inputs have changed since this result (A's "
                            "402 → 0)."));
    QCOMPARE(lines.value(1),
             QStringLiteral("Recompute (Ctrl+R) brings it up to date. Until then:"));
    QCOMPARE(lines.mid(2), before);
  }

  // Below the result's frame, so neither the number nor the verdict is hidden by it.
  void the_tooltip_stands_clear_of_the_result_and_the_verdict() {
    startActiveWindow();
    QLabel* result = label("Label10");
    const QPoint inside = result->rect().center();
    QHelpEvent help(QEvent::ToolTip, inside, result->mapToGlobal(inside));
    QApplication::sendEvent(result, &help);

    QWidget* tip = nullptr;
    QTRY_VERIFY((tip = [] {
                  for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (widget->inherits("QTipLabel") && widget->isVisible()) {
                      return widget;
                    }
                  }
                  return static_cast<QWidget*>(nullptr);
                }()) != nullptr);
    const QRect shown = tip->frameGeometry();
    for (QLabel* covered : {label("Label10"), label("Label11")}) {
      const QRect place(covered->mapToGlobal(QPoint(0, 0)), covered->size());
      QVERIFY2(!shown.intersects(place), qPrintable(covered->objectName()));
    }
    QVERIFY(shown.top() > result->mapToGlobal(QPoint(0, result->height())).y());
    QToolTip::hideText();
  }

  // --- Confirmations

  void a_copy_from_the_window_is_confirmed_in_its_caption() {
    startActiveWindow();
    QTest::keyClick(box(1), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window().windowTitle(),
             QStringLiteral("Calculation copied \u2014 T beam with double rebar (numerical "
                            "programming)"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void a_save_from_the_window_is_confirmed_in_its_caption() {
    startActiveWindow();
    const QString pdf = filePath(QStringLiteral("sheet.pdf"));
    whenModal<QFileDialog>([&](QFileDialog* dialog) { enterFileName(dialog, pdf); });

    QTest::keyClick(box(1), Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(
        window().windowTitle(),
        QStringLiteral("Saved sheet.pdf \u2014 T beam with double rebar (numerical programming)"));
  }

  // --- The side file beside default.txt

  // What is typed into the title block is kept beside default.txt, which stays as it was,
  // and comes back at the next start, in the view and in the sheet's calculation.
  void the_title_block_is_kept_beside_default_txt_and_read_at_the_next_start() {
    startActiveWindow();
    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(view()->isActiveWindow());
    auto* member = view()->findChild<QLineEdit*>(QStringLiteral("titleMember"));
    member->setFocus();
    QTest::keyClicks(member, QStringLiteral("B-14 "));
    QTest::sendKeyEvent(QTest::Click, member, Qt::Key_unknown, QStringLiteral("\u00fc"),
                        Qt::NoModifier);
    QTest::keyClicks(member, QStringLiteral("ber"));
    QTest::keyClick(member, Qt::Key_Tab);  // editing ends

    const QByteArray side = tbeam::test::readFile(filePath(QStringLiteral("default.sheet.txt")));
    QVERIFY2(side.contains("\nmember = B-14 \xc3\xbc"
                           "ber\n"),
             side.constData());
    QVERIFY(side.contains("\nproject = \n"));
    QCOMPARE(readDefaults(), tbeam::test::kExampleFile);

    removeWindow();
    showActiveWindow();
    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(view() != nullptr);
    QCOMPARE(view()->titleBlock().member, std::string("B-14 \u00fcber"));
    QCOMPARE(view()->calculation().title.member, std::string("B-14 \u00fcber"));
  }

  // Until the title block makes the side file, the view's size is kept for the run alone.
  void the_views_size_reaches_the_side_file_only_once_there_is_one() {
    startActiveWindow();
    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(view() && view()->isVisible());
    view()->resize(720, 610);
    view()->close();
    QCOMPARE(QDir(folderPath()).entryList(QDir::Files), QStringList{QStringLiteral("default.txt")});

    tbeam::test::writeFile(filePath(QStringLiteral("default.sheet.txt")), "# mine\nmember = B-1\n");
    removeWindow();
    startActiveWindow();
    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(view() && view()->isVisible());
    view()->resize(730, 620);
    QTRY_COMPARE(view()->size(), QSize(730, 620));
    view()->close();

    const QByteArray side = tbeam::test::readFile(filePath(QStringLiteral("default.sheet.txt")));
    QVERIFY2(side.startsWith("# mine\nmember = B-1\nview_size = 730 620\nview_panes = "),
             side.constData());
    QCOMPARE(readDefaults(), tbeam::test::kExampleFile);
  }

  // A folder where the side file should be: the window opens and computes as ever, the view
  // says that the title block is not kept, and nothing is written there.
  void an_unreadable_side_file_stops_nothing_and_is_left_alone() {
    QVERIFY(QDir(folderPath()).mkdir(QStringLiteral("default.sheet.txt")));
    startActiveWindow();
    QCOMPARE(label("Label10")->text(), QStringLiteral("211.40"));
    QTest::keyClick(box(1), Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(view() && view()->isVisible());
    auto* notice = view()->findChild<QLabel*>(QStringLiteral("calculationNotice"));
    QCOMPARE(notice->text(), QStringLiteral("The title block is not kept: default.sheet.txt is "
                                            "not a regular file."));
    auto* member = view()->findChild<QLineEdit*>(QStringLiteral("titleMember"));
    member->setFocus();
    QTest::keyClicks(member, QStringLiteral("B-14"));
    QTest::keyClick(member, Qt::Key_Tab);

    QVERIFY(QFileInfo(filePath(QStringLiteral("default.sheet.txt"))).isDir());
    QCOMPARE(view()->calculation().title.member, std::string("B-14"));  // for this run
  }

  // --- The menu

  void the_window_menu_offers_the_calculation_after_copy_result() {
    startActiveWindow();
    const QStringList entries = menuEntriesOn(&window(), QContextMenuEvent::Keyboard);
    QCOMPARE(entries,
             QStringList({QStringLiteral("Copy result"), QStringLiteral("-"),
                          QStringLiteral("Show calculation…"), QStringLiteral("Copy calculation"),
                          QStringLiteral("Save calculation sheet as PDF…")}));
  }

  void a_box_menu_offers_the_calculation_before_copy_result() {
    startActiveWindow();
    const QStringList entries = menuEntriesOn(box(3), QContextMenuEvent::Keyboard);
    QVERIFY(entries.size() > 6);
    QCOMPARE(entries.mid(entries.size() - 6),
             QStringList({QStringLiteral("-"), QStringLiteral("Show calculation…"),
                          QStringLiteral("Copy calculation"),
                          QStringLiteral("Save calculation sheet as PDF…"), QStringLiteral("-"),
                          QStringLiteral("Copy result")}));
  }

  // Shift+F10 in a box, Up past "Copy result" and the sheet's two entries, Return.
  void the_view_opens_from_the_box_menu_with_the_keyboard() {
    startActiveWindow();
    box(2)->setFocus();
    QTimer::singleShot(0, this, [] {
      QWidget* menu = QApplication::activePopupWidget();
      for (int i = 0; i < 4 && menu; ++i) {
        QTest::keyClick(menu, Qt::Key_Up);
      }
      if (menu) {
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });

    QTest::keyClick(box(2), Qt::Key_F10, Qt::ShiftModifier);

    QTRY_VERIFY(view() && view()->isVisible());
    QCOMPARE(box(2)->text(), QStringLiteral("120"));
  }

  void copy_calculation_puts_the_sheet_on_the_clipboard() {
    startActiveWindow();
    QGuiApplication::clipboard()->clear();

    QTest::keyClick(box(1), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY2(text.contains(QStringLiteral("Calculation sheet")), qPrintable(text.left(80)));
    QVERIFY(
        text.contains(QStringLiteral("Result: OK: Mn = 211.40 kN-m, Under-reinforced Section;")));
    QCOMPARE(box(1)->text(), QStringLiteral("750"));
  }

  // The window's Save (Ctrl+S, as in the view) passes its own defaults file on as the one
  // file never to write.
  void save_from_the_window_never_writes_its_defaults_file() {
    startActiveWindow();
    const QByteArray before = readDefaults();
    whenModal<QFileDialog>([this](QFileDialog* dialog) { enterFileName(dialog, defaultsPath()); });
    // Overwriting an existing file may be confirmed first: yes to that; then the warning.
    const MessageBoxReader boxes;

    QTest::keyClick(box(1), Qt::Key_S, Qt::ControlModifier);

    QVERIFY2(boxes.told().contains(QStringLiteral("not saved")), qPrintable(boxes.told()));
    QCOMPARE(readDefaults(), before);
  }
};

TBEAM_QTEST_MAIN(FormCalculationTest)
#include "tst_form_calculation.moc"
