#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <array>

#include "tests/ui/qt_test_main.h"
#include "ui/program_icon.h"

namespace {

constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kCyan = 0xff00ffff;
constexpr QRgb kGrey = 0xff808080;
constexpr QRgb kLightGrey = 0xffc0c0c0;

QImage iconImage(int size) {
  return tbeam::programIconImage(size).convertToFormat(QImage::Format_ARGB32);
}

// Where the pixels of one colour lie: how many, their mean place, and how far they reach.
struct Spread {
  int count = 0;
  double meanX = 0;
  double meanY = 0;
  int right = -1;
};

Spread spreadOf(const QImage& image, QRgb colour) {
  Spread spread;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == colour) {
        ++spread.count;
        spread.meanX += x;
        spread.meanY += y;
        spread.right = std::max(spread.right, x);
      }
    }
  }
  if (spread.count > 0) {
    spread.meanX /= spread.count;
    spread.meanY /= spread.count;
  }
  return spread;
}

// The highest row holding the colour in one column, or -1.
int topOf(const QImage& image, int x, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixel(x, y) == colour) {
      return y;
    }
  }
  return -1;
}

void addSizeRows(std::initializer_list<int> sizes) {
  QTest::addColumn<int>("size");
  for (const int size : sizes) {
    QTest::addRow("%d pixels", size) << size;
  }
}

}  // namespace

class ProgramIconTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void each_size_is_square_with_a_transparent_ground_data() {
    addSizeRows({16, 22, 24, 32, 48, 64, 128, 256});
  }
  void each_size_is_square_with_a_transparent_ground() {
    QFETCH(int, size);
    const QImage image = iconImage(size);
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    const int last = size - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
      QCOMPARE(qAlpha(image.pixel(corner)), 0);
    }
  }

  // At 16 and 32 pixels every pixel is either clear or one solid colour of the classic
  // palette: nothing is smoothed into a blur.
  void the_small_sizes_are_crisp_in_palette_colours_data() { addSizeRows({16, 32}); }
  void the_small_sizes_are_crisp_in_palette_colours() {
    QFETCH(int, size);
    const QImage image = iconImage(size);
    const std::array palette{kBlack, kWhite, kCyan, kGrey, kLightGrey};
    int clear = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (qAlpha(pixel) == 0) {
          ++clear;
          continue;
        }
        QVERIFY2(std::ranges::find(palette, pixel) != palette.end(),
                 qPrintable(QStringLiteral("colour %1 at %2, %3")
                                .arg(pixel, 8, 16, QLatin1Char('0'))
                                .arg(x)
                                .arg(y)));
      }
    }
    QVERIFY2(clear > size * size / 8, "transparent round the shapes");
  }

  void it_shows_a_white_window_under_a_cyan_title_bar_data() { addSizeRows({16, 24, 32, 48, 256}); }
  void it_shows_a_white_window_under_a_cyan_title_bar() {
    QFETCH(int, size);
    const QImage image = iconImage(size);
    const Spread white = spreadOf(image, kWhite);
    const Spread cyan = spreadOf(image, kCyan);
    const int area = size * size;
    QVERIFY2(white.count > area / 6, "a white pane");
    QVERIFY2(cyan.count > area / 30, "a cyan title bar");
    QVERIFY2(white.count > cyan.count, "the pane is bigger than the bar");
    QVERIFY2(cyan.meanY < white.meanY, "the bar is above the pane");
  }

  // Seen slanting: the title bar's top is higher at its right end than at its left.
  void the_window_is_seen_slanting_data() { addSizeRows({16, 32, 48, 256}); }
  void the_window_is_seen_slanting() {
    QFETCH(int, size);
    const QImage image = iconImage(size);
    int left = -1;
    int right = -1;
    for (int x = 0; x < size; ++x) {
      if (topOf(image, x, kCyan) >= 0) {
        left = left < 0 ? x : left;
        right = x;
      }
    }
    QVERIFY(left >= 0);
    QVERIFY2(topOf(image, left, kCyan) - topOf(image, right, kCyan) >= size / 16,
             "the bar rises to the right");
  }

  void its_grey_shadow_falls_to_the_lower_right_data() { addSizeRows({16, 32, 48, 256}); }
  void its_grey_shadow_falls_to_the_lower_right() {
    QFETCH(int, size);
    const QImage image = iconImage(size);
    const Spread shadow = spreadOf(image, kGrey);
    const Spread pane = spreadOf(image, kWhite);
    QVERIFY2(shadow.count > 0, "a shadow");
    QVERIFY(shadow.meanX > pane.meanX);
    QVERIFY(shadow.meanY > pane.meanY);
    QVERIFY2(shadow.right > pane.right, "the shadow shows beyond the window's right edge");
  }

  void the_icon_holds_the_small_images_unscaled() {
    const QIcon icon = tbeam::programIcon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 32}) {
      QVERIFY(icon.availableSizes().contains(QSize(size, size)));
      const QImage fromIcon =
          icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
      QCOMPARE(fromIcon, iconImage(size));
    }
    QVERIFY2(
        std::ranges::any_of(icon.availableSizes(), [](QSize size) { return size.width() >= 128; }),
        "a large image for the desktop");
  }
};

TBEAM_QTEST_MAIN(ProgramIconTest)
#include "tst_program_icon.moc"
