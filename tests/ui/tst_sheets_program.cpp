// tbeam --sheet and tbeam --sheets, end to end: the real program started with no display at
// all (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM), its exit status, its messages,
// and its PDFs read back with poppler's pdftotext: the title block, the checks summary, the
// scope warnings and the footer of every page. And the file names a schedule's marks give.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <fstream>
#include <string>

#include "tests/ui/qt_test_main.h"
#include "ui/sheet_writer.h"

namespace tbeam {
namespace {

struct Run {
  int status = -1;
  QString errors;
};

}  // namespace

class SheetsProgramTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir folder_;
  QString pdftotext_;

  QString path(const QString& name) const { return folder_.filePath(name); }

  void write(const QString& name, const std::string& text) const {
    std::ofstream(path(name).toStdString(), std::ios::binary) << text;
  }

  // The nine inputs a line each, as default.txt keeps them.
  void writeDefaults(const QString& name, const std::string& inputs) const {
    std::string text;
    for (const char ch : inputs) {
      text += ch == ' ' ? '\n' : ch;
    }
    write(name, text + "\n");
  }

  Run tbeam(const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder_.path());
    process.start(QStringLiteral(TBEAM_PROGRAM), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
      return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
  }

  // The PDF's text as laid out, its blanks and line breaks made single spaces.
  QString pdfText(const QString& name) const {
    QProcess process;
    process.start(pdftotext_, {QStringLiteral("-layout"), path(name), QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
      return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
  }

  void requirePoppler() {
    if (pdftotext_.isEmpty()) {
      QSKIP("pdftotext is missing: install poppler-utils (scripts/setup-deps)");
    }
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    pdftotext_ = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  }

  // --- tbeam --sheet

  void sheet_of_the_defaults_file_is_written_without_a_display() {
    requirePoppler();
    writeDefaults(QStringLiteral("default.txt"), "400 100 200 30 200 450 982 400 25");

    const Run run =
        tbeam({QStringLiteral("--sheet"), QStringLiteral("one.pdf"), QStringLiteral("--project"),
               QStringLiteral("Bridge Street car park"), QStringLiteral("--job=1234"),
               QStringLiteral("--member"), QStringLiteral("B-14"), QStringLiteral("--made-by"),
               QStringLiteral("AB"), QStringLiteral("--revision"), QStringLiteral("A")});

    QCOMPARE(run.status, kSheetsPassed);
    QCOMPARE(run.errors, QString());
    const QString text = pdfText(QStringLiteral("one.pdf"));
    for (const QString& piece : {
             QStringLiteral("Calculation sheet"),
             QStringLiteral("Section from default.txt"),
             QStringLiteral("Project Bridge Street car park Job no. 1234"),
             QStringLiteral("Member B-14 Revision A"),
             QStringLiteral("Code profile"),
             QStringLiteral("program (the program's own rules)"),
             QStringLiteral("SI: mm, mm², MPa, kN, kN-m"),
             QStringLiteral("Result: OK: Mn = 168.30 kN-m, Under-reinforced Section"),
             QStringLiteral("OK εt = 0.025058 ≥ 0.004 (9.3.3.1)"),
             QStringLiteral("OK As = 982 mm² ≥ As,min = 315.00 mm² (9.6.1.2)"),
             QStringLiteral("c = (272800 + √(272800² + 4 × 7225 × 3600000)) / (2 × 7225) = "
                            "48.11 mm"),
             // Every page's footer carries the title block's line.
             QStringLiteral("Bridge Street car park · job 1234 · member B-14 · rev. A · made by "
                            "AB · profile program, SI units"),
         }) {
      QVERIFY2(text.contains(piece), qPrintable(piece));
    }
    QCOMPARE(text.count(QStringLiteral("member B-14 · rev. A")),
             text.count(QStringLiteral("page ")));
  }

  // The window keeps its title block beside default.txt; an option's field wins over it.
  void sheet_takes_the_windows_title_block_under_the_options() {
    requirePoppler();
    writeDefaults(QStringLiteral("kept.txt"), "400 100 200 30 200 450 982 400 25");
    write(QStringLiteral("kept.sheet.txt"),
          "project = Riverside offices\nmember = B-9\nchecked_by = CD\n");

    const Run run =
        tbeam({QStringLiteral("--sheet"), QStringLiteral("kept.pdf"), QStringLiteral("--file"),
               QStringLiteral("kept.txt"), QStringLiteral("--member"), QStringLiteral("B-14")});

    QCOMPARE(run.status, kSheetsPassed);
    const QString text = pdfText(QStringLiteral("kept.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Project Riverside offices")),
             qPrintable(text.left(600)));
    QVERIFY(text.contains(QStringLiteral("Member B-14")));
    QVERIFY(text.contains(QStringLiteral("Checked by CD")));
  }

  // The view keeps its units, rules and Mu beside default.txt too: the sheet is the one it
  // saves. The T beam of a floor (published solution of exercise 3-8: bf 44, hf 4, bw 12, d
  // 23.5 in, As 6.00 in², f'c 3000, fy 60000 psi; φMn 591.2 ft-k) fails Mu = 600 kip-ft.
  void sheet_takes_the_views_units_rules_and_mu() {
    requirePoppler();
    writeDefaults(QStringLiteral("floor.txt"),
                  "1117.6 101.6 304.8 63.5 0 596.9 3870.96 413.6854375901016 20.684271879505083");
    write(QStringLiteral("floor.sheet.txt"), "units = us\nprofile = aci318-19\nmu = 600 kip-ft\n");

    const Run run = tbeam({QStringLiteral("--sheet=floor.pdf"), QStringLiteral("--file"),
                           QStringLiteral("floor.txt")});

    QCOMPARE(run.status, kSheetsFailedCheck);
    const QString text = pdfText(QStringLiteral("floor.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Result: NOT OK: Mu = 600 kip-ft > φMn = 591.")),
             qPrintable(text.left(900)));
    QVERIFY(text.contains(QStringLiteral("profile aci318-19-us, US customary units")));
  }

  void sheet_of_a_section_that_fails_a_check_says_so_and_exits_with_three() {
    requirePoppler();
    writeDefaults(QStringLiteral("transition.txt"), "250 60 150 40 157 450 1800 400 20");

    const Run run = tbeam({QStringLiteral("--sheet=transition.pdf"), QStringLiteral("--file"),
                           QStringLiteral("transition.txt")});

    QCOMPARE(run.status, kSheetsFailedCheck);
    QVERIFY2(run.errors.contains(QStringLiteral("NOT OK: εt = 0.002270 < 0.004 (9.3.3.1)")),
             qPrintable(run.errors));
    const QString text = pdfText(QStringLiteral("transition.pdf"));
    QVERIFY(text.contains(QStringLiteral("Result: NOT OK: εt = 0.002270 < 0.004 (9.3.3.1); Mn")));
    QVERIFY(text.contains(QStringLiteral("NOT OK εt = 0.002270 < 0.004 (9.3.3.1)")));
  }

  void sheet_outside_the_codes_scope_warns_and_marks_phi_not_valid() {
    requirePoppler();
    writeDefaults(QStringLiteral("weak.txt"), "400 100 200 30 200 450 982 400 12");

    const Run run = tbeam({QStringLiteral("--sheet"), QStringLiteral("weak.pdf"),
                           QStringLiteral("--file"), QStringLiteral("weak.txt")});

    QCOMPARE(run.status, kSheetsFailedCheck);
    const QString text = pdfText(QStringLiteral("weak.pdf"));
    for (const QString& piece : {
             QStringLiteral("NOT OK f'c = 12 MPa < 17 MPa, the least for structural concrete "
                            "(Table 19.2.1.1)"),
             QStringLiteral("Scope of the code"),
             QStringLiteral("φ and φMn are not valid"),
             QStringLiteral("(not valid)"),
             QStringLiteral("below 17 MPa (Table 19.2.1.1)"),
         }) {
      QVERIFY2(text.contains(piece), qPrintable(piece));
    }
  }

  void sheet_of_a_refused_section_is_written_and_exits_with_one() {
    requirePoppler();
    writeDefaults(QStringLiteral("flat.txt"), "400 100 200 30 200 0 982 400 25");

    const Run run = tbeam({QStringLiteral("--sheet"), QStringLiteral("flat.pdf"),
                           QStringLiteral("--file"), QStringLiteral("flat.txt")});

    QCOMPARE(run.status, kSheetsNotAllSolved);
    const QString text = pdfText(QStringLiteral("flat.pdf"));
    QVERIFY(text.contains(QStringLiteral("Result: Not solved: d must be greater than 0")));
    QVERIFY(text.contains(QStringLiteral("not accepted: must be greater than 0")));
  }

  void sheet_without_a_readable_defaults_file_writes_nothing_and_exits_with_two() {
    const Run run = tbeam({QStringLiteral("--sheet"), QStringLiteral("none.pdf"),
                           QStringLiteral("--file"), QStringLiteral("missing.txt")});

    QCOMPARE(run.status, kSheetsTrouble);
    QVERIFY(!run.errors.isEmpty());
    QVERIFY(!QFile::exists(path(QStringLiteral("none.pdf"))));
  }

  void sheet_with_a_wrong_option_exits_with_two() {
    const Run run = tbeam({QStringLiteral("--sheet"), QStringLiteral("x.pdf"),
                           QStringLiteral("--csv"), QStringLiteral("beams.csv")});
    QCOMPARE(run.status, kSheetsTrouble);
    QVERIFY(run.errors.startsWith(QStringLiteral("tbeam: --csv goes with --sheets")));
  }

  // --- tbeam --sheets

  void sheets_of_a_schedule_are_named_by_mark_or_line() {
    requirePoppler();
    write(QStringLiteral("beams.csv"),
          "mark,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n"
          "B-14,400,100,200,30,200,450,982,400,25\n"
          ",400,100,200,30,200,450,982,400,25\n"
          "../up,400,100,200,30,200,450,982,400,25\n"
          "B-14,400,100,200,30,200,450,982,400,25\n");

    const Run run = tbeam({QStringLiteral("--sheets"), QStringLiteral("schedule"),
                           QStringLiteral("--csv"), QStringLiteral("beams.csv"),
                           QStringLiteral("--project"), QStringLiteral("Car park")});

    QCOMPARE(run.status, kSheetsPassed);
    const QDir out(path(QStringLiteral("schedule")));
    QCOMPARE(out.entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("B-14-line-5.pdf"), QStringLiteral("B-14.pdf"),
                          QStringLiteral("___up.pdf"), QStringLiteral("line-3.pdf")}));
    QVERIFY(!QFile::exists(folder_.filePath(QStringLiteral("up.pdf"))));
    const QString text = pdfText(QStringLiteral("schedule/B-14.pdf"));
    QVERIFY(text.contains(QStringLiteral("Project Car park")));
    QVERIFY(text.contains(QStringLiteral("Member B-14")));
    QVERIFY(text.contains(QStringLiteral("From line 2 of beams.csv")));
    QVERIFY(
        pdfText(QStringLiteral("schedule/line-3.pdf")).contains(QStringLiteral("Member Revision")));
    QVERIFY2(run.errors.contains(QStringLiteral("4 sheets written to schedule: 4 OK, 0 NOT OK")),
             qPrintable(run.errors));
  }

  void sheets_exit_with_three_when_every_row_solved_but_one_fails_a_check() {
    write(QStringLiteral("checks.csv"),
          "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc,mark\n"
          "400,100,200,30,200,450,982,400,25,B-1\n"
          "250,60,150,40,157,450,1800,400,20,B-2\n");

    const Run run = tbeam({QStringLiteral("--sheets"), QStringLiteral("checks"),
                           QStringLiteral("--csv"), QStringLiteral("checks.csv")});

    QCOMPARE(run.status, kSheetsFailedCheck);
    QVERIFY(run.errors.contains(QStringLiteral("B-2.pdf: NOT OK: εt = 0.002270 < 0.004")));
  }

  // Bars placed as tbeam-calc places them: 4D25 on a 10 mm stirrup under 40 mm of cover
  // sit 62.5 mm above the bottom, d = 500 - 62.5 = 437.5 mm; in B-2 the first layer, 4D25
  // and 2D20 (centres 62.5 and 60 mm up), has its centroid 61.894 mm up: dt = 438.11 mm.
  void sheets_of_a_schedule_with_bars_and_moments_place_the_bars_and_check_mu() {
    requirePoppler();
    write(QStringLiteral("bars.csv"),
          "Mark,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg\n"
          "B-1,1000,120,300,500,40,10,4D25,3D16,420,28,250,60\n"
          "B-2,1000,120,300,500,40,10,4D25 + 2D20 / 2D16,,420,28,400,\n"
          "B-3,1000,120,300,500,40,10,2D16,2D12,420,28,300,\n");

    const Run run = tbeam({QStringLiteral("--sheets"), QStringLiteral("bars"),
                           QStringLiteral("--csv"), QStringLiteral("bars.csv")});

    QCOMPARE(run.status, kSheetsFailedCheck);
    QVERIFY2(run.errors.contains(QStringLiteral("tbeam-calc --csv checks MuNeg")),
             qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QStringLiteral("bars/B-3.pdf: NOT OK: Mu = 300 kN-m > φMn")),
             qPrintable(run.errors));
    const QString first = pdfText(QStringLiteral("bars/B-1.pdf"));
    QVERIFY2(first.contains(QStringLiteral("d 437.5 mm")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("Mu = 250 kN-m ≤ φMn")), qPrintable(first));
    const QString second = pdfText(QStringLiteral("bars/B-2.pdf"));
    QVERIFY2(second.contains(QStringLiteral("dt = 438.11 mm, the deepest tension bars")),
             qPrintable(second));
  }

  void sheets_exit_with_one_when_a_row_is_invalid_or_not_solved() {
    write(QStringLiteral("bad.csv"),
          "mark,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n"
          "B-1,400,100,200,30,200,450,982,400,25\n"
          "B-2,400,100,abc,30,200,450,982,400,25\n"
          "B-3,400,100,200,30,200,0,982,400,25\n");

    const Run run = tbeam({QStringLiteral("--sheets"), QStringLiteral("bad"),
                           QStringLiteral("--csv"), QStringLiteral("bad.csv")});

    QCOMPARE(run.status, kSheetsNotAllSolved);
    QVERIFY2(run.errors.contains(QStringLiteral("line 3, column 4 (bw): \"abc\" is not a number")),
             qPrintable(run.errors));
    const QDir out(path(QStringLiteral("bad")));
    // The refused row has its sheet; the unreadable one has none.
    QCOMPARE(out.entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("B-1.pdf"), QStringLiteral("B-3.pdf")}));
  }

  void sheets_of_a_schedule_without_the_inputs_exit_with_two() {
    write(QStringLiteral("header.csv"), "mark,bf,hf\nB-1,400,100\n");

    const Run run = tbeam({QStringLiteral("--sheets"), QStringLiteral("none"),
                           QStringLiteral("--csv"), QStringLiteral("header.csv")});

    QCOMPARE(run.status, kSheetsTrouble);
    QVERIFY2(run.errors.contains(QStringLiteral("the header does not name")),
             qPrintable(run.errors));
  }

  // --- The names of a schedule's sheets

  void file_names_are_safe_marks_or_lines_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("name");
    QTest::newRow("a plain mark") << QStringLiteral("B-14") << QStringLiteral("B-14.pdf");
    QTest::newRow("blanks around it") << QStringLiteral("  B 14 ") << QStringLiteral("B 14.pdf");
    QTest::newRow("no mark") << QString() << QStringLiteral("line-7.pdf");
    QTest::newRow("only blanks") << QStringLiteral("   ") << QStringLiteral("line-7.pdf");
    QTest::newRow("a folder in it") << QStringLiteral("a/b\\c") << QStringLiteral("a_b_c.pdf");
    QTest::newRow("a leading dot") << QStringLiteral(".hidden") << QStringLiteral("_hidden.pdf");
    QTest::newRow("the parent folder") << QStringLiteral("..") << QStringLiteral("__.pdf");
    QTest::newRow("a dot inside") << QStringLiteral("B.14") << QStringLiteral("B.14.pdf");
    QTest::newRow("a line break") << QStringLiteral("B\n14\t") << QStringLiteral("B_14.pdf");
    QTest::newRow("a delete") << QStringLiteral("B\x7f") << QStringLiteral("B_.pdf");
    QTest::newRow("not Latin") << QStringLiteral("梁-14") << QStringLiteral("梁-14.pdf");
  }

  void file_names_are_safe_marks_or_lines() {
    QFETCH(QString, mark);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(sheetFileName(mark.toStdString(), 7)), name);
  }

  void file_names_of_long_marks_are_cut_between_characters() {
    const std::string mark = "A" + std::string(300, 'x').replace(199, 3, "é");  // é: 2 bytes
    const std::string name = sheetFileName(mark, 1);
    QVERIFY(name.size() <= 204);
    QVERIFY(QString::fromStdString(name).toStdString() == name);  // valid UTF-8 kept whole
    QVERIFY(name.ends_with(".pdf"));
  }
};

}  // namespace tbeam

TBEAM_QTEST_MAIN(tbeam::SheetsProgramTest)
#include "tst_sheets_program.moc"
