#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tests/ui/qt_test_main.h"
#include "ui/notation_drawing.h"

// The drawing is rendered into images at one and at two device pixels to a picture pixel
// and probed at the places that the figure's table gives, in picture pixels.

namespace {

constexpr int kWidth = 390;
constexpr int kHeight = 384;
const QColor kUnpainted(255, 0, 0);

enum class Expect { Dark, White };

QImage render(int scale) {
  QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  image.fill(kUnpainted);
  QPainter painter(&image);
  tbeam::drawNotation(painter);
  return image;
}

// The lightest and darkest grey among the device pixels of one picture pixel.
struct GreyRange {
  int darkest = 255;
  int lightest = 0;
};

GreyRange greyAt(const QImage& image, QPoint pixel) {
  const int scale = int(image.devicePixelRatio());
  GreyRange range;
  for (int dy = 0; dy < scale; ++dy) {
    for (int dx = 0; dx < scale; ++dx) {
      const int grey = qGray(image.pixel(pixel.x() * scale + dx, pixel.y() * scale + dy));
      range.darkest = std::min(range.darkest, grey);
      range.lightest = std::max(range.lightest, grey);
    }
  }
  return range;
}

// Black lines and fills stay black through every device pixel; white is white.
bool isDark(const QImage& image, QPoint pixel) {
  return greyAt(image, pixel).lightest < 96;
}
bool isWhite(const QImage& image, QPoint pixel) {
  return greyAt(image, pixel).darkest >= 250;
}

bool isAsExpected(const QImage& image, QPoint pixel, Expect expect) {
  return expect == Expect::Dark ? isDark(image, pixel) : isWhite(image, pixel);
}

// Walking from a to b a quarter of a pixel at a time: how many separate dark stretches it
// crosses, and whether it passes white between them.
struct Crossing {
  int darkRuns = 0;
  bool whiteBetween = false;
};

Crossing crossAlong(const QImage& image, QPointF a, QPointF b) {
  const int steps = int(std::ceil(QLineF(a, b).length() * 4));
  Crossing crossing;
  bool inDark = false;
  bool whiteSinceDark = false;
  for (int i = 0; i <= steps; ++i) {
    const QPointF at = a + (b - a) * (double(i) / steps);
    const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
    const int grey = greyAt(image, pixel).darkest;
    if (grey < 128 && !inDark) {
      ++crossing.darkRuns;
      crossing.whiteBetween = crossing.whiteBetween || whiteSinceDark;
      whiteSinceDark = false;
    }
    inDark = grey < 128;
    if (grey >= 250 && crossing.darkRuns > 0) {
      whiteSinceDark = true;
    }
  }
  return crossing;
}

void addProbeRows(const std::vector<std::pair<const char*, QPoint>>& probes, Expect expect) {
  for (const int scale : {1, 2}) {
    for (const auto& [name, pixel] : probes) {
      QTest::addRow("%s at %dx", name, scale) << scale << pixel << expect;
    }
  }
}

}  // namespace

Q_DECLARE_METATYPE(Expect)

class NotationDrawingTest : public QObject {
  Q_OBJECT

 private:
  std::map<int, QImage> images_;

  const QImage& image(int scale) const { return images_.at(scale); }

  void probeColumns() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<Expect>("expect");
  }

  void checkProbe() {
    QFETCH(int, scale);
    QFETCH(QPoint, pixel);
    QFETCH(Expect, expect);
    const GreyRange grey = greyAt(image(scale), pixel);
    QVERIFY2(isAsExpected(image(scale), pixel, expect),
             qPrintable(QStringLiteral("grey %1..%2").arg(grey.darkest).arg(grey.lightest)));
  }

 private Q_SLOTS:
  void initTestCase() {
    for (const int scale : {1, 2}) {
      images_[scale] = render(scale);
    }
  }

  void the_drawing_paints_its_whole_rectangle_white_first() {
    for (const int scale : {1, 2}) {
      const QImage& picture = image(scale);
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          QVERIFY2(
              picture.pixelColor(x, y) != kUnpainted,
              qPrintable(QStringLiteral("unpainted at %1, %2 (%3x)").arg(x).arg(y).arg(scale)));
        }
      }
    }
  }

  void the_margins_round_the_figure_are_blank_data() {
    QTest::addColumn<QRect>("area");
    QTest::newRow("right of the flange's right edge") << QRect(QPoint(333, 0), QPoint(389, 383));
    QTest::newRow("below the web") << QRect(QPoint(0, 372), QPoint(389, 383));
    QTest::newRow("left of the hf extension lines") << QRect(QPoint(0, 0), QPoint(10, 383));
    QTest::newRow("above the bf label") << QRect(QPoint(0, 0), QPoint(389, 13));
    QTest::newRow("below the flange, left of the web") << QRect(QPoint(20, 140), QPoint(115, 371));
    QTest::newRow("below the flange, right of the web")
        << QRect(QPoint(302, 124), QPoint(332, 371));
  }
  void the_margins_round_the_figure_are_blank() {
    QFETCH(QRect, area);
    for (const int scale : {1, 2}) {
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          QVERIFY2(
              isWhite(image(scale), {x, y}),
              qPrintable(QStringLiteral("not white at %1, %2 (%3x)").arg(x).arg(y).arg(scale)));
        }
      }
    }
  }

  void the_outline_is_a_two_pixel_line_on_the_edges_of_the_T_data() {
    probeColumns();
    addProbeRows({{"flange's left edge, outer pixel", {60, 100}},
                  {"flange's left edge, inner pixel", {61, 100}},
                  {"flange's right edge, outer pixel", {332, 100}},
                  {"flange's right edge, inner pixel", {331, 100}},
                  {"top fibre at the left, upper pixel", {80, 72}},
                  {"top fibre at the left, lower pixel", {80, 73}},
                  {"top fibre over the web", {195, 72}},
                  {"top fibre at the right", {310, 73}},
                  {"flange's underside left of the web", {90, 123}},
                  {"flange's underside right of the web", {310, 122}},
                  {"web's left face", {127, 250}},
                  {"web's left face, inner pixel", {128, 250}},
                  {"web's right face", {263, 250}},
                  {"web's right face, inner pixel", {262, 250}},
                  {"web's bottom", {195, 371}},
                  {"web's bottom, inner pixel", {195, 370}},
                  {"corner of flange and web, left", {127, 123}},
                  {"corner of flange and web, right", {263, 123}}},
                 Expect::Dark);
    addProbeRows({{"just outside the flange's left edge", {59, 100}},
                  {"just inside the flange's left edge", {62, 100}},
                  {"just outside the flange's right edge", {333, 100}},
                  {"just inside the flange's right edge", {330, 100}},
                  {"just above the top fibre", {80, 71}},
                  {"just below the top fibre", {80, 74}},
                  {"just below the flange's underside", {90, 124}},
                  {"just above the flange's underside", {90, 121}},
                  {"no underside line across the web", {140, 123}},
                  {"just outside the web's left face", {126, 250}},
                  {"just inside the web's left face", {129, 250}},
                  {"just outside the web's right face", {264, 250}},
                  {"just inside the web's right face", {261, 250}},
                  {"just below the web's bottom", {195, 372}},
                  {"just above the web's bottom", {195, 369}}},
                 Expect::White);
  }
  void the_outline_is_a_two_pixel_line_on_the_edges_of_the_T() { checkProbe(); }

  void the_stirrup_is_two_parallel_lines_with_rounded_corners_data() {
    probeColumns();
    addProbeRows({{"outer line, left leg", {147, 230}},
                  {"inner line, left leg", {154, 230}},
                  {"outer line, right leg", {242, 230}},
                  {"inner line, right leg", {235, 230}},
                  {"outer line, top leg", {210, 92}},
                  {"inner line, top leg", {210, 98}},
                  {"outer line, bottom leg", {195, 351}},
                  {"inner line, bottom leg", {195, 345}},
                  {"outer line, left leg below the top corner's curve", {147, 110}},
                  {"outer line, right leg above the bottom corner's curve", {242, 335}}},
                 Expect::Dark);
    addProbeRows({{"inside the bar, left leg", {150, 230}},
                  {"inside the bar, right leg", {238, 230}},
                  {"inside the bar, top leg", {210, 95}},
                  {"inside the bar, bottom leg", {195, 348}},
                  {"outside the outer line, left", {146, 230}},
                  {"inside the inner line, left", {155, 230}},
                  {"outside the outer line, top", {210, 91}},
                  {"inside the inner line, top", {210, 99}},
                  {"rounded off: outer top-left corner", {147, 92}},
                  {"rounded off: outer top-right corner", {242, 92}},
                  {"rounded off: outer bottom-left corner", {147, 351}},
                  {"rounded off: outer bottom-right corner", {242, 351}}},
                 Expect::White);
  }
  void the_stirrup_is_two_parallel_lines_with_rounded_corners() { checkProbe(); }

  // Each hook is a strip between two lines, running at 45 degrees down and to the right
  // from the stirrup's top-left corner; the stirrup's inner line opens where it leaves.
  void the_hooks_are_strips_leaving_the_stirrups_corner_at_45_degrees_data() {
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QPoint>("opening");
    QTest::newRow("hook continuing the top leg")
        << QPointF(163, 93) << QPointF(188, 118) << QPoint(168, 98);
    QTest::newRow("hook continuing the left leg")
        << QPointF(150, 108) << QPointF(172, 132) << QPoint(154, 115);
  }
  void the_hooks_are_strips_leaving_the_stirrups_corner_at_45_degrees() {
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QPoint, opening);
    const QPointF along(6, 0);  // a row crosses both of a 45-degree strip's lines
    for (const int scale : {1, 2}) {
      QVERIFY(isWhite(image(scale), opening));
      for (const double share : {0.5, 0.8}) {
        const QPointF at = from + (to - from) * share + QPointF(0.5, 0.5);
        const Crossing crossing = crossAlong(image(scale), at - along, at + along);
        QCOMPARE(crossing.darkRuns, 2);
        QVERIFY(crossing.whiteBetween);
      }
    }
  }

  void the_bars_are_filled_discs_13_pixels_across_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QPoint>("lineComingFrom");  // the side a line reaches the bar from
    struct Row {
      const char* name;
      QPoint centre;
      QPoint lineComingFrom;
    };
    const std::vector<Row> bars{
        {"compression bar, left, met by the d' extension line", {159, 104}, {-1, 0}},
        {"compression bar, middle", {194, 104}, {}},
        {"compression bar, right", {230, 104}, {}},
        {"tension bar, upper row, 1st", {159, 314}, {}},
        {"tension bar, upper row, 2nd", {183, 314}, {}},
        {"tension bar, upper row, 3rd", {206, 314}, {}},
        {"tension bar, upper row, 4th", {230, 314}, {}},
        {"tension bar, lower row, 1st", {159, 339}, {}},
        {"tension bar, lower row, 2nd", {183, 339}, {}},
        {"tension bar, lower row, 3rd", {206, 339}, {}},
        {"tension bar, lower row, 4th", {230, 339}, {}},
    };
    for (const int scale : {1, 2}) {
      for (const Row& bar : bars) {
        QTest::addRow("%s at %dx", bar.name, scale) << scale << bar.centre << bar.lineComingFrom;
      }
    }
  }
  void the_bars_are_filled_discs_13_pixels_across() {
    QFETCH(int, scale);
    QFETCH(QPoint, centre);
    QFETCH(QPoint, lineComingFrom);
    QVERIFY(isDark(image(scale), centre));
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
      QVERIFY2(isDark(image(scale), centre + step * 5), "filled to 5 pixels from the centre");
      if (step == lineComingFrom) {
        QVERIFY2(isDark(image(scale), centre + step * 8), "the line reaches the bar");
      } else {
        QVERIFY2(isWhite(image(scale), centre + step * 8), "white 8 pixels from the centre");
      }
    }
  }

  void the_dimension_and_extension_lines_are_where_the_table_puts_them_data() {
    probeColumns();
    addProbeRows({{"bf line, middle", {120, 43}},
                  {"bf line, right part", {260, 43}},
                  {"bf extension line, left", {60, 50}},
                  {"bf extension line, right", {331, 50}},
                  {"bf extension line, left, top end", {60, 36}},
                  {"bf extension line, left, bottom end", {60, 68}},
                  {"hf line", {16, 97}},
                  {"hf extension line, top", {30, 72}},
                  {"hf extension line, bottom", {30, 122}},
                  {"hf extension line, top, left end", {11, 72}},
                  {"hf extension line, top, right end", {56, 72}},
                  {"d' line inside the span", {123, 90}},
                  {"d' line above the span", {123, 50}},
                  {"d' line below the span", {123, 128}},
                  {"d' extension line, left end", {117, 104}},
                  {"d' extension line between web and stirrup", {140, 104}},
                  {"bw line", {160, 208}},
                  {"d line in the flange", {294, 100}},
                  {"d line above its label", {294, 181}},
                  {"d line below its label", {294, 217}},
                  {"d line low", {294, 290}},
                  {"d extension line, left end", {210, 326}},
                  {"d extension line, right end", {300, 326}}},
                 Expect::Dark);
    addProbeRows({{"above the bf line", {120, 41}},
                  {"below the bf line", {120, 45}},
                  {"bf extension lines stop 4 pixels short of the outline", {60, 69}},
                  {"bf extension lines stop short, right", {331, 71}},
                  {"above the bf extension line", {60, 34}},
                  {"left of the hf line", {14, 97}},
                  {"right of the hf line", {18, 97}},
                  {"hf extension lines stop 4 pixels short of the outline", {57, 72}},
                  {"hf extension lines stop short, bottom", {59, 122}},
                  {"left of the hf extension line", {9, 72}},
                  {"above the d' line", {123, 44}},
                  {"below the d' line", {123, 134}},
                  {"right of the d' line", {125, 90}},
                  {"left of the d' extension line", {115, 104}},
                  {"above the bw line", {160, 206}},
                  {"below the bw line", {160, 210}},
                  {"the d line's gap, above the label", {294, 185}},
                  {"the d line's gap, below the label", {294, 213}},
                  {"left of the d line", {292, 100}},
                  {"right of the d line", {296, 290}},
                  {"left of the d extension line", {208, 326}},
                  {"right of the d extension line", {302, 326}},
                  {"below the d line's end", {294, 329}}},
                 Expect::White);
  }
  void the_dimension_and_extension_lines_are_where_the_table_puts_them() { checkProbe(); }

  // Each arrowhead is given by the pixel of the line or edge that its tip touches and by
  // the way it points: about 15 pixels long and 5 wide, behind its tip along the line.
  void the_arrowheads_touch_what_they_point_at_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPoint>("pointing");
    QTest::addColumn<bool>("lineEndsAtTarget");
    struct Row {
      const char* name;
      QPoint target;
      QPoint pointing;
      bool lineEndsAtTarget;
    };
    const std::vector<Row> rows{
        {"bf, left, onto its extension line", {60, 43}, {-1, 0}, true},
        {"bf, right, onto its extension line", {331, 43}, {1, 0}, true},
        {"hf, top, onto its extension line", {16, 72}, {0, -1}, true},
        {"hf, bottom, onto its extension line", {16, 122}, {0, 1}, true},
        {"d', from above onto the top fibre", {123, 72}, {0, 1}, false},
        {"d', from below onto its extension line", {123, 104}, {0, -1}, false},
        {"bw, left, onto the web's face", {128, 208}, {-1, 0}, true},
        {"bw, right, onto the web's face", {262, 208}, {1, 0}, true},
        {"d, up onto the top fibre", {294, 73}, {0, -1}, true},
        {"d, down onto its extension line", {294, 326}, {0, 1}, true},
    };
    for (const int scale : {1, 2}) {
      for (const Row& row : rows) {
        QTest::addRow("%s at %dx", row.name, scale)
            << scale << row.target << row.pointing << row.lineEndsAtTarget;
      }
    }
  }
  void the_arrowheads_touch_what_they_point_at() {
    QFETCH(int, scale);
    QFETCH(QPoint, target);
    QFETCH(QPoint, pointing);
    QFETCH(bool, lineEndsAtTarget);
    const QImage& picture = image(scale);
    const QPoint side(pointing.y(), pointing.x());
    const auto behind = [&](int pixels) { return target - pointing * pixels; };

    QVERIFY2(isDark(picture, behind(1)), "no gap before the tip");
    QVERIFY2(isDark(picture, behind(12) + side) && isDark(picture, behind(12) - side),
             "the arrowhead is wide 12 pixels behind its tip");
    QVERIFY2(isWhite(picture, behind(12) + side * 4) && isWhite(picture, behind(12) - side * 4),
             "the arrowhead is narrow");
    QVERIFY2(isWhite(picture, behind(17) + side) && isWhite(picture, behind(17) - side),
             "the arrowhead ends about 15 pixels behind its tip");
    if (lineEndsAtTarget) {
      QVERIFY2(isWhite(picture, target + pointing * 2), "nothing runs past the target");
    }
  }

  // Light grey open triangles in the concrete, with no black near them.
  void concrete_marks_lie_clear_of_everything_data() {
    QTest::addColumn<QRect>("area");
    QTest::newRow("flange, left") << QRect(QPoint(63, 100), QPoint(80, 118));
    QTest::newRow("flange, over the stirrup's corner") << QRect(QPoint(246, 75), QPoint(262, 90));
    QTest::newRow("web, right of the stirrup, under the flange")
        << QRect(QPoint(244, 125), QPoint(259, 140));
    QTest::newRow("web, right of the stirrup") << QRect(QPoint(244, 157), QPoint(260, 175));
    QTest::newRow("web, left of the stirrup") << QRect(QPoint(130, 185), QPoint(145, 203));
    QTest::newRow("inside the stirrup, beside As") << QRect(QPoint(211, 247), QPoint(228, 264));
    QTest::newRow("between the upper tension bars") << QRect(QPoint(190, 290), QPoint(199, 306));
    QTest::newRow("web, under the stirrup") << QRect(QPoint(130, 353), QPoint(152, 369));
  }
  void concrete_marks_lie_clear_of_everything() {
    QFETCH(QRect, area);
    for (const int scale : {1, 2}) {
      int markPixels = 0;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
          const GreyRange grey = greyAt(image(scale), {x, y});
          QVERIFY2(grey.darkest >= 130, qPrintable(QStringLiteral("dark at %1, %2").arg(x).arg(y)));
          markPixels += grey.darkest < 235 ? 1 : 0;
        }
      }
      QVERIFY2(markPixels >= 6, "a light grey mark lies here");
    }
  }

  // Text shapes depend on the font; only check that each label put some ink in its box.
  void every_label_has_ink_in_its_box_data() {
    QTest::addColumn<QRect>("box");
    QTest::newRow("bf") << QRect(QPoint(184, 16), QPoint(206, 35));
    QTest::newRow("hf") << QRect(QPoint(28, 85), QPoint(51, 104));
    QTest::newRow("d'") << QRect(QPoint(101, 81), QPoint(119, 100));
    QTest::newRow("bw") << QRect(QPoint(179, 183), QPoint(211, 202));
    QTest::newRow("d") << QRect(QPoint(288, 189), QPoint(299, 209));
    QTest::newRow("A's") << QRect(QPoint(176, 123), QPoint(216, 142));
    QTest::newRow("As") << QRect(QPoint(176, 256), QPoint(209, 276));
  }
  void every_label_has_ink_in_its_box() {
    QFETCH(QRect, box);
    int inked = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        inked += greyAt(image(1), {x, y}).darkest < 96 ? 1 : 0;
      }
    }
    QVERIFY2(inked >= 20, qPrintable(QStringLiteral("%1 dark pixels").arg(inked)));
  }

  void it_draws_at_the_painters_origin_and_leaves_the_painter_as_it_was() {
    QImage picture(kWidth + 30, kHeight + 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kUnpainted);
    QPainter painter(&picture);
    painter.translate(30, 40);
    const QPen pen(Qt::green, 3);
    painter.setPen(pen);
    painter.setBrush(Qt::blue);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QTransform transform = painter.transform();

    tbeam::drawNotation(painter);

    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.brush(), QBrush(Qt::blue));
    QCOMPARE(painter.transform(), transform);
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    QCOMPARE(picture.pixelColor(29, 100), kUnpainted);
    QCOMPARE(picture.pixelColor(30 + 59, 40 + 100), QColor(Qt::white));
    QVERIFY(qGray(picture.pixel(30 + 60, 40 + 100)) < 96);
    QCOMPARE(picture.pixelColor(30 + kWidth - 1, 40 + kHeight - 1), QColor(Qt::white));
  }
};

TBEAM_QTEST_MAIN(NotationDrawingTest)
#include "tst_notation_drawing.moc"
