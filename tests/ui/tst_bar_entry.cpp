#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "tests/ui/form_fixture.h"
#include "tests/ui/qt_test_main.h"
#include "ui/bar_entry_dialog.h"
#include "ui/calculation_actions.h"
#include "ui/form_t.h"

// "Enter bars…" on the two area boxes: where the menus offer it, the area shown as the
// bars are typed, what a designation that does not read does, and the area put in the box
// as an edit, from the mouse and from the keyboard.

using tbeam::BarEntryDialog;
using tbeam::test::menuEntriesOn;

namespace {

const QString kEnterBars = QStringLiteral("Enter bars\u2026");
constexpr int kAsPrimeBox = 5;
constexpr int kAsBox = 7;

// The entries every box menu ends with, the window's, after the box's own.
const QStringList kWindowEntries = {QStringLiteral("-"),
                                    QStringLiteral("Show calculation\u2026"),
                                    QStringLiteral("Copy calculation"),
                                    QStringLiteral("Save calculation sheet as PDF\u2026"),
                                    QStringLiteral("-"),
                                    QStringLiteral("Copy result")};

}  // namespace

class BarEntryTest : public QObject, private tbeam::test::FormFixture {
  Q_OBJECT

 private:
  BarEntryDialog* dialog() { return window().findChild<BarEntryDialog*>(); }
  QLineEdit* barsField() { return dialog()->findChild<QLineEdit*>(QStringLiteral("bars")); }
  QString areaText() { return dialog()->findChild<QLabel*>(QStringLiteral("area"))->text(); }
  QString layersText() { return dialog()->findChild<QLabel*>(QStringLiteral("layers"))->text(); }
  QPushButton* putButton() {
    for (QPushButton* button : dialog()->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("&Put in box")) {
        return button;
      }
    }
    return nullptr;
  }

  // Opens the dialog from the box's menu, as a right click would, and waits for it.
  bool openFrom(int number) {
    menuEntriesOn(box(number), QContextMenuEvent::Mouse, kEnterBars);
    return QTest::qWaitFor([this] { return dialog() != nullptr && dialog()->isActiveWindow(); });
  }

  void typeBars(const QString& text) {
    barsField()->selectAll();
    QTest::keyClicks(barsField(), text);
  }

 private Q_SLOTS:
  void init() { makeFolder(); }
  void cleanup() { removeWindowAndFolder(); }

  // --- The menus ------------------------------------------------------------------------

  void the_area_boxes_offer_enter_bars_between_their_own_entries_and_the_windows_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("A's") << kAsPrimeBox;
    QTest::newRow("As") << kAsBox;
  }

  void the_area_boxes_offer_enter_bars_between_their_own_entries_and_the_windows() {
    QFETCH(int, number);
    startActiveWindow();
    const QStringList entries = menuEntriesOn(box(number), QContextMenuEvent::Keyboard);
    QVERIFY(entries.size() > kWindowEntries.size() + 3);
    QCOMPARE(entries.mid(entries.size() - kWindowEntries.size()), kWindowEntries);
    const qsizetype at = entries.size() - kWindowEntries.size() - 1;
    QCOMPARE(entries.at(at), kEnterBars);
    QCOMPARE(entries.at(at - 1), QStringLiteral("-"));
    // The box's own stay.
    QCOMPARE(entries.filter(QStringLiteral("Select All")).size(), 1);
  }

  void no_other_box_offers_enter_bars() {
    startActiveWindow();
    for (const int number : {1, 2, 3, 4, 6, 8, 9}) {
      const QStringList entries = menuEntriesOn(box(number), QContextMenuEvent::Mouse);
      QVERIFY2(!entries.isEmpty(), qPrintable(QString::number(number)));
      QVERIFY2(!entries.contains(kEnterBars), qPrintable(QString::number(number)));
    }
    QVERIFY(!menuEntriesOn(&window(), QContextMenuEvent::Mouse).contains(kEnterBars));
  }

  // --- The dialog -----------------------------------------------------------------------

  void the_dialog_is_named_for_its_box_and_starts_in_the_bars_field() {
    startActiveWindow();
    QVERIFY(openFrom(kAsPrimeBox));
    QCOMPARE(dialog()->windowTitle(), QStringLiteral("Enter bars for A's (mm2)"));
    QTRY_COMPARE(QApplication::focusWidget(), barsField());
    QCOMPARE(barsField()->accessibleName(), QStringLiteral("Bars"));
    QVERIFY(!barsField()->accessibleDescription().isEmpty());
    QVERIFY(dialog()->isModal() || dialog()->windowModality() != Qt::NonModal);
    QCOMPARE(areaText(), QString());
    QVERIFY(!putButton()->isEnabled());
  }

  void the_area_shows_as_the_bars_are_typed_data() {
    QTest::addColumn<QString>("bars");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("layers");
    QTest::newRow("4D25") << QStringLiteral("4D25") << QStringLiteral("1963.50 mm\u00B2")
                          << QStringLiteral("1 layer, 4 bars");
    QTest::newRow("4 #8") << QStringLiteral("4 #8") << QStringLiteral("2040.00 mm\u00B2")
                          << QStringLiteral("1 layer, 4 bars");
    QTest::newRow("two layers") << QStringLiteral("4D25 + 2D20 / 2\u00D816")
                                << QStringLiteral("2993.94 mm\u00B2")
                                << QStringLiteral("2 layers, 8 bars");
  }

  void the_area_shows_as_the_bars_are_typed() {
    QFETCH(QString, bars);
    QFETCH(QString, area);
    QFETCH(QString, layers);
    startActiveWindow();
    QVERIFY(openFrom(kAsBox));
    typeBars(bars);
    QCOMPARE(areaText(), area);
    QCOMPARE(layersText(), layers);
    QVERIFY(putButton()->isEnabled());
  }

  void bars_that_do_not_read_say_where_and_cannot_be_put() {
    startActiveWindow();
    QVERIFY(openFrom(kAsBox));
    typeBars(QStringLiteral("4Q25"));
    QCOMPARE(areaText(),
             QStringLiteral("unknown bar mark 'Q' at character 2 (D, T, H, \u00D8, \u03C6 or #)"));
    QCOMPARE(layersText(), QString());
    QVERIFY(!putButton()->isEnabled());

    QTest::keyClick(barsField(), Qt::Key_Return);
    QVERIFY(dialog()->isVisible());
    QCOMPARE(box(kAsBox)->text(), QStringLiteral("982"));

    // Each keystroke reads the bars again.
    typeBars(QStringLiteral("4D25/"));
    QCOMPARE(areaText(), QStringLiteral("empty layer after '/' at character 5"));
    QVERIFY(!putButton()->isEnabled());
    QTest::keyClick(barsField(), Qt::Key_Backspace);
    QCOMPARE(areaText(), QStringLiteral("1963.50 mm\u00B2"));
    QVERIFY(putButton()->isEnabled());
  }

  // With the calculation view in US customary units a # size takes the inch-pound areas of
  // ASTM A615 (#9: 1.00 in², #8: 0.79 in²; 1 in² = 645.16 mm²) and the area is shown in in²
  // beside the mm² that the box, in SI, gets; a diameter stays in mm.
  void in_us_units_the_area_shows_in_square_inches_and_the_box_gets_mm2_data() {
    QTest::addColumn<QString>("bars");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("6#9") << QStringLiteral("6#9")
                         << QStringLiteral("6.000 in\u00B2 = 3870.96 mm\u00B2")
                         << QStringLiteral("3870.96");
    QTest::newRow("4 #8") << QStringLiteral("4 #8")
                          << QStringLiteral("3.160 in\u00B2 = 2038.71 mm\u00B2")
                          << QStringLiteral("2038.7056");
    // π × 25.4² / 4 = 506.707 mm² a bar: 0.7854 in², a #8's nominal 0.79 rounded.
    QTest::newRow("2D25.4") << QStringLiteral("2D25.4")
                            << QStringLiteral("1.571 in\u00B2 = 1013.41 mm\u00B2")
                            << QStringLiteral("1013.414958195");
  }

  void in_us_units_the_area_shows_in_square_inches_and_the_box_gets_mm2() {
    QFETCH(QString, bars);
    QFETCH(QString, area);
    QFETCH(QString, boxText);
    startActiveWindow();
    auto* actions = window().findChild<tbeam::CalculationActions*>();
    tbeam::SheetChoices choices;
    choices.units = tbeam::UnitSystem::UsCustomary;
    actions->setChoices(choices);
    QVERIFY(openFrom(kAsBox));
    QVERIFY(dialog()
                ->findChild<QLabel*>(QStringLiteral("hint"))
                ->text()
                .contains(QStringLiteral("in\u00B2 (A615)")));

    typeBars(bars);
    QCOMPARE(areaText(), area);
    QTest::keyClick(barsField(), Qt::Key_Return);

    QTRY_VERIFY(dialog() == nullptr);
    QCOMPARE(box(kAsBox)->text(), boxText);
  }

  // The box's text changes as typing would change it: the window's edit handling reads
  // it (RUN back, the labels emptied), and Ctrl+Z brings the old value back.
  void putting_the_area_edits_the_box() {
    startActiveWindow();
    QVERIFY(openFrom(kAsBox));
    typeBars(QStringLiteral("4D25"));
    QTest::keyClick(barsField(), Qt::Key_Return);

    QTRY_VERIFY(dialog() == nullptr);
    QCOMPARE(box(kAsBox)->text(), QStringLiteral("1963.49540849362"));
    QCOMPARE(window().section().As, 1963.49540849362);
    QVERIFY(run()->isVisible());
    QCOMPARE(label("Label10")->text(), QString());
    QCOMPARE(box(kAsPrimeBox)->text(), QStringLiteral("402"));  // the other box untouched

    box(kAsBox)->setFocus();
    QTest::keyClick(box(kAsBox), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box(kAsBox)->text(), QStringLiteral("982"));
    QCOMPARE(window().section().As, 982);
  }

  void cancel_and_escape_leave_the_box_as_it_was() {
    startActiveWindow();
    QVERIFY(openFrom(kAsPrimeBox));
    typeBars(QStringLiteral("2D16"));
    QTest::keyClick(barsField(), Qt::Key_Escape);
    QTRY_VERIFY(dialog() == nullptr);
    QCOMPARE(box(kAsPrimeBox)->text(), QStringLiteral("402"));
    QVERIFY(!run()->isVisible());  // still the result's look: nothing was edited
  }

  void a_reopened_dialog_shows_the_bars_of_the_area_it_put() {
    startActiveWindow();
    QVERIFY(openFrom(kAsPrimeBox));
    typeBars(QStringLiteral("2D16"));
    QTest::mouseClick(putButton(), Qt::LeftButton);
    QTRY_VERIFY(dialog() == nullptr);
    QCOMPARE(box(kAsPrimeBox)->text(), QStringLiteral("402.123859659494"));

    QVERIFY(openFrom(kAsPrimeBox));
    QCOMPARE(barsField()->text(), QStringLiteral("2D16"));
    QCOMPARE(barsField()->selectedText(), QStringLiteral("2D16"));  // typing replaces it
    dialog()->reject();
    QTRY_VERIFY(dialog() == nullptr);

    // Once the user has typed another area, the bars no longer describe it.
    box(kAsPrimeBox)->setFocus();
    QTest::keyClick(box(kAsPrimeBox), Qt::Key_Backspace);
    QVERIFY(openFrom(kAsPrimeBox));
    QCOMPARE(barsField()->text(), QString());
  }

  // Shift+F10 in As, Up past "Copy result", the sheet's three entries and onto
  // "Enter bars…", Return; then the bars and Return.
  void the_whole_entry_works_from_the_keyboard() {
    startActiveWindow();
    box(kAsBox)->setFocus();
    QTimer::singleShot(0, this, [] {
      QWidget* menu = QApplication::activePopupWidget();
      for (int i = 0; i < 5 && menu; ++i) {
        QTest::keyClick(menu, Qt::Key_Up);
      }
      if (menu) {
        QTest::keyClick(menu, Qt::Key_Return);
      }
    });
    QTest::keyClick(box(kAsBox), Qt::Key_F10, Qt::ShiftModifier);

    QVERIFY(QTest::qWaitFor([this] { return dialog() != nullptr && dialog()->isActiveWindow(); }));
    QTRY_COMPARE(QApplication::focusWidget(), barsField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2#8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(dialog() == nullptr);
    QCOMPARE(box(kAsBox)->text(), QStringLiteral("1020"));
    QCOMPARE(window().focusWidget(), static_cast<QWidget*>(box(kAsBox)));
  }
};

TBEAM_QTEST_MAIN(BarEntryTest)
#include "tst_bar_entry.moc"
