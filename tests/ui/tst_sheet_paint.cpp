#include <QImage>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/moment_solver.h"
#include "report/calculation.h"
#include "tests/support/reference_sections.h"
#include "tests/ui/form_fixture.h"
#include "tests/ui/qt_test_main.h"
#include "ui/calculation_diagrams.h"
#include "ui/calculation_document.h"

// The saved PDF sheet as it looks on paper, read back with poppler's pdftotext (the words'
// boxes) and pdftoppm (the pages' pixels at 72 to the inch, one pixel a point): A4 paper,
// white with black ink under a dark desktop theme, nothing inked in the margins, each
// page's footer under its rule in the bottom of the page, and text at its size in points.

using namespace tbeam;

namespace {

// A4, and the sheet's margins (18, 15, 18 and 12 mm), in points.
constexpr double kMm = 72 / 25.4;
constexpr double kA4Width = 210 * kMm;
constexpr double kA4Height = 297 * kMm;
constexpr double kLeft = 18 * kMm;
constexpr double kTop = 15 * kMm;
constexpr double kRight = kA4Width - 18 * kMm;
constexpr double kBottom = kA4Height - 12 * kMm;
// Antialiasing may grey the pixel next to an edge.
constexpr double kSlack = 1.5;

struct Word {
  QString text;
  QRectF box;  // in points, from the page's top left
};

struct Page {
  QSizeF size;
  std::vector<Word> words;
  QImage pixels;  // one pixel a point
};

std::optional<QByteArray> run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    return std::nullopt;
  }
  return process.readAllStandardOutput();
}

// The pages of pdftotext -bbox's output, with their words.
std::vector<Page> wordsOfPages(const QString& bbox) {
  static const QRegularExpression tag(
      QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
                     "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  std::vector<Page> pages;
  for (auto it = tag.globalMatch(bbox); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.capturedLength(1) > 0) {
      pages.push_back({{match.captured(1).toDouble(), match.captured(2).toDouble()}, {}, {}});
    } else if (!pages.empty()) {
      const QPointF topLeft(match.captured(3).toDouble(), match.captured(4).toDouble());
      const QPointF bottomRight(match.captured(5).toDouble(), match.captured(6).toDouble());
      pages.back().words.push_back({match.captured(7), QRectF(topLeft, bottomRight)});
    }
  }
  return pages;
}

int darkestIn(const QImage& image, const QRectF& box) {
  int darkest = 255;
  const QRect pixels = box.toAlignedRect() & image.rect();
  for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
      darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
  }
  return darkest;
}

// The box of every pixel not white.
QRect inkOf(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 250) {
        ink |= QRect(x, y, 1, 1);
      }
    }
  }
  return ink;
}

// The rows where dark ink runs across most of the column without a break: rules.
std::vector<int> rulesOf(const QImage& image) {
  std::vector<int> rules;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0;
    int longest = 0;
    for (int x = 0; x < image.width(); ++x) {
      run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest > 0.95 * (kRight - kLeft)) {
      rules.push_back(y);
    }
  }
  return rules;
}

// A desktop theme of light text on dark windows, as a user may have chosen.
QPalette darkTheme() {
  QPalette palette(QColor(0x30, 0x30, 0x30));
  for (const QPalette::ColorRole role :
       {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button}) {
    palette.setColor(role, QColor(0x20, 0x20, 0x20));
  }
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
    palette.setColor(role, QColor(0xe8, 0xe8, 0xe8));
  }
  return palette;
}

QString pageLabel(std::size_t index) {
  return QStringLiteral("page %1").arg(index + 1);
}

}  // namespace

class SheetPaintTest : public QObject, private test::TestFolder {
  Q_OBJECT

 private:
  std::vector<Page> pages_;

  // The words of page's footer, under its rule, by their lines from the top.
  static std::vector<std::vector<Word>> footerLines(const Page& page, double rule) {
    std::vector<std::vector<Word>> lines;
    for (const Word& word : page.words) {
      if (word.box.top() < rule) {
        continue;
      }
      auto line = std::find_if(lines.begin(), lines.end(), [&](const std::vector<Word>& l) {
        return std::abs(l.front().box.top() - word.box.top()) < 1;
      });
      if (line == lines.end()) {
        lines.push_back({word});
      } else {
        line->push_back(word);
      }
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a.front().box.top() < b.front().box.top();
    });
    return lines;
  }

 private Q_SLOTS:
  // One sheet of several pages, saved as the program saves it while the desktop is dark.
  void initTestCase() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftotext.isEmpty() || pdftoppm.isEmpty()) {
      QSKIP("pdftotext or pdftoppm is missing: install poppler-utils (scripts/setup-deps)");
    }
    makeFolder();
    QApplication::setPalette(darkTheme());
    SectionRecord section =
        sectionWith(test::referenceSection("WorkedBlockReachesIntoTheWeb").inputs);
    const Calculation calculation = calculationOf(section, solveSection(section));
    const QString pdf = filePath(QStringLiteral("sheet.pdf"));
    const SheetSaveResult saved =
        writeSheetPdf(pdf, calculation, sheetStampNow(), defaultsPath().toStdString());
    QApplication::setPalette(QPalette());
    QVERIFY2(saved.ok, qPrintable(saved.message));

    const std::optional<QByteArray> bbox =
        run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QVERIFY(bbox.has_value());
    pages_ = wordsOfPages(QString::fromUtf8(*bbox));
    QVERIFY2(pages_.size() >= 3, qPrintable(QString::number(pages_.size())));
    const QString prefix = filePath(QStringLiteral("page"));
    QVERIFY(run(pdftoppm,
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), pdf, prefix}));
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      pages_[i].pixels.load(QStringLiteral("%1-%2.png").arg(prefix).arg(i + 1));
      QVERIFY2(!pages_[i].pixels.isNull(), qPrintable(pageLabel(i)));
    }
  }
  void cleanupTestCase() { removeFolder(); }

  void every_page_is_a4() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      QVERIFY2(std::abs(pages_[i].size.width() - kA4Width) < 0.5 &&
                   std::abs(pages_[i].size.height() - kA4Height) < 0.5,
               qPrintable(pageLabel(i)));
    }
  }

  // The paper stays white and every word is in black ink, though the desktop's theme would
  // paint light text on dark.
  void the_paper_is_white_and_the_words_black_under_a_dark_theme() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      const Page& page = pages_[i];
      const QImage& pixels = page.pixels;
      QCOMPARE(qGray(pixels.pixel(pixels.width() / 2, 5)), 255);
      QCOMPARE(qGray(pixels.pixel(5, pixels.height() / 2)), 255);
      QStringList pale;
      for (const Word& word : page.words) {
        if (word.text.size() > 1 && darkestIn(pixels, word.box) > 100) {
          pale << word.text;
        }
      }
      QVERIFY2(!page.words.empty(), qPrintable(pageLabel(i)));
      QVERIFY2(pale.isEmpty(),
               qPrintable(pageLabel(i) + QStringLiteral(": ") + pale.join(QLatin1Char(' '))));
      // Mostly paper: text on white, not a dark page behind it.
      int white = 0;
      for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
          white += qGray(pixels.pixel(x, y)) > 240 ? 1 : 0;
        }
      }
      QVERIFY2(white > 0.8 * pixels.width() * pixels.height(), qPrintable(pageLabel(i)));
    }
  }

  // The text and the figures stay inside the margins, the footer too, on every page.
  void nothing_is_inked_in_the_margins() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      const QRect ink = inkOf(pages_[i].pixels);
      QVERIFY2(ink.left() >= kLeft - kSlack && ink.top() >= kTop - kSlack &&
                   ink.right() <= kRight + kSlack && ink.bottom() <= kBottom + kSlack,
               qPrintable(QStringLiteral("%1: ink from %2,%3 to %4,%5")
                              .arg(pageLabel(i))
                              .arg(ink.left())
                              .arg(ink.top())
                              .arg(ink.right())
                              .arg(ink.bottom())));
      // The body reaches the top margin, and the footer the bottom one.
      QVERIFY2(ink.top() <= kTop + 20 && ink.bottom() >= kBottom - 4,
               qPrintable(
                   QStringLiteral("%1: %2 %3").arg(pageLabel(i)).arg(ink.top()).arg(ink.bottom())));
    }
  }

  // At the foot of every page, a rule across the column, the title block's line just under
  // it, and the stamp with "page N of M" on the bottom margin; the body's words all above
  // the rule, and each page with its own part of the body.
  void every_page_has_its_footer_under_a_rule_at_its_foot() {
    QStringList firstWords;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      const Page& page = pages_[i];
      const std::vector<int> rules = rulesOf(page.pixels);
      QVERIFY2(!rules.empty(), qPrintable(pageLabel(i)));
      const double rule = rules.back();
      // The footer is two lines of 7.5 pt text with room between them: about 22 pt.
      QVERIFY2(rule > kBottom - 26 && rule < kBottom - 18,
               qPrintable(QStringLiteral("%1: rule at %2").arg(pageLabel(i)).arg(rule)));
      const std::vector<std::vector<Word>> lines = footerLines(page, rule);
      QVERIFY2(lines.size() == 2, qPrintable(pageLabel(i)));
      const std::vector<Word>& title = lines.front();
      const std::vector<Word>& stamp = lines.back();
      QVERIFY2(title.front().box.top() > rule + 0.5 && title.front().box.top() < rule + 5,
               qPrintable(QStringLiteral("%1: title line at %2, rule at %3")
                              .arg(pageLabel(i))
                              .arg(title.front().box.top())
                              .arg(rule)));
      QVERIFY(std::abs(title.front().box.left() - kLeft) < 1.5);
      QStringList stampText;
      for (const Word& word : stamp) {
        stampText << word.text;
        QVERIFY2(word.box.bottom() <= kBottom + 0.5 && word.box.bottom() > kBottom - 3,
                 qPrintable(pageLabel(i) + QStringLiteral(": ") + word.text));
      }
      const QString expected = QStringLiteral("page %1 of %2").arg(i + 1).arg(pages_.size());
      QVERIFY2(stampText.join(QLatin1Char(' ')).endsWith(expected),
               qPrintable(stampText.join(QLatin1Char(' '))));
      QVERIFY(std::abs(stamp.back().box.right() - kRight) < 1.5);

      QString first;
      for (const Word& word : page.words) {
        if (word.box.bottom() < rule) {
          first = first.isEmpty() ? word.text : first;
        } else if (word.box.top() < rule) {
          QFAIL(qPrintable(pageLabel(i) + QStringLiteral(": across the rule: ") + word.text));
        }
      }
      QVERIFY2(!first.isEmpty(), qPrintable(pageLabel(i) + QStringLiteral(" has no body")));
      firstWords << first;
    }
    firstWords.removeDuplicates();
    QCOMPARE(firstWords.size(), static_cast<qsizetype>(pages_.size()));
  }

  // The body's text is 9 pt on paper and the footer's 7.5 pt, whatever the PDF's own
  // resolution: a word's box is its font's ascent and descent, 1.164 of its size for
  // DejaVu Sans. The boxes of most words are those of plain text; headings are larger.
  void text_is_printed_at_its_size_in_points() {
    std::vector<double> heights;
    for (const Word& word : pages_.front().words) {
      heights.push_back(word.box.height());
    }
    std::sort(heights.begin(), heights.end());
    const double body = heights[heights.size() / 2];
    const double footer = pages_.front().words.back().box.height();
    QVERIFY2(std::abs(body - 9 * 1.164) < 0.02, qPrintable(QString::number(body)));
    QVERIFY2(std::abs(footer - 7.5 * 1.164) < 0.02, qPrintable(QString::number(footer)));
  }

  // Where there is no page, as in the window's pane, the figures are as wide as the text
  // the document is laid out to, less its margins and a pixel each side, and without a
  // width they keep their own.
  void without_a_page_the_figures_fill_the_texts_width() {
    SectionRecord section =
        sectionWith(test::referenceSection("WorkedBlockWithinTheFlange").inputs);
    const Calculation calculation = calculationOf(section, solveSection(section));
    for (const double width : {-1.0, 420.0, 777.0}) {
      const std::unique_ptr<QTextDocument> document = sheetDocument(calculation, sheetStampNow());
      document->setTextWidth(width);
      std::optional<double> figures;
      for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() == QString(QChar::ObjectReplacementCharacter)) {
          figures = block.layout()->lineAt(0).naturalTextWidth();
        }
      }
      QVERIFY(figures.has_value());
      if (width < 0) {
        QCOMPARE(*figures, calculationFiguresSize().width());
        continue;
      }
      // Wide enough to fill the column, and not so wide that it runs past it.
      const double column = width - 2 * document->documentMargin();
      QVERIFY2(*figures <= column && *figures >= column - 2,
               qPrintable(QStringLiteral("%1 wide at %2").arg(*figures).arg(width)));
    }
  }
};

TBEAM_QTEST_MAIN(SheetPaintTest)
#include "tst_sheet_paint.moc"
