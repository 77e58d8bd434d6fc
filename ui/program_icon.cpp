#include "ui/program_icon.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

namespace tbeam {
namespace {

// The colours of the classic 16-colour palette that the icon uses.
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kCyan = 0xff00ffff;
constexpr QRgb kGrey = 0xff808080;  // the shadow

// Hand-placed pixels for the two small sizes, where a scaled drawing would blur: a white
// window with a cyan title bar, its top and bottom rising to the right in steps, and its
// shadow to the lower right. '.' is transparent, 'k' black, 'w' white, 'c' cyan, 'g' grey.
constexpr std::array<std::string_view, 16> kPixels16{
    "................", ".........kkkk...", ".....kkkkccck...", ".kkkkccccccckgg.",
    ".kccccccckkkkgg.", ".kccckkkkwwwkgg.", ".kkkkwwwwwwwkgg.", ".kwwwwwwwwwwkgg.",
    ".kwwwwwwwwwwkgg.", ".kwwwwwwwwwwkgg.", ".kwwwwwwwwwwkgg.", ".kwwwwwwwkkkkgg.",
    ".kwwwkkkkgggggg.", ".kkkkgggggggggg.", "...gggggggg.....", "................",
};
constexpr std::array<std::string_view, 32> kPixels32{
    "................................", "................................",
    "................................", ".......................kkkk.....",
    "...................kkkkccck.....", "...............kkkkccccccckgg...",
    "...........kkkkccccccccccckgg...", ".......kkkkccccccccccccccckgg...",
    "...kkkkcccccccccccccccckkkkgg...", "...kccccccccccccccckkkkwwwkgg...",
    "...kccccccccccckkkkwwwwwwwkgg...", "...kccccccckkkkwwwwwwwwwwwkgg...",
    "...kccckkkkwwwwwwwwwwwwwwwkgg...", "...kkkkwwwwwwwwwwwwwwwwwwwkgg...",
    "...kwwwwwwwwwwwwwwwwwwwwwwkgg...", "...kwwwwwwwwwwwwwwwwwwwwwwkgg...",
    "...kwwwwwwwwwwwwwwwwwwwwwwkgg...", "...kwwwwwwwwwwwwwwwwwwwwwwkgg...",
    "...kwwwwwwwwwwwwwwwwwwwwwwkgg...", "...kwwwwwwwwwwwwwwwwwwwwwwkgg...",
    "...kwwwwwwwwwwwwwwwwwwwwwwkgg...", "...kwwwwwwwwwwwwwwwwwwwwwwkgg...",
    "...kwwwwwwwwwwwwwwwwwwwkkkkgg...", "...kwwwwwwwwwwwwwwwkkkkgggggg...",
    "...kwwwwwwwwwwwkkkkgggggggggg...", "...kwwwwwwwkkkkgggggggggg.......",
    "...kwwwkkkkgggggggggg...........", "...kkkkgggggggggg...............",
    ".....gggggggg...................", ".....gggg.......................",
    "................................", "................................",
};

constexpr bool isSquare(std::span<const std::string_view> rows) {
  return std::ranges::all_of(rows, [&](std::string_view row) { return row.size() == rows.size(); });
}
static_assert(isSquare(kPixels16) && isSquare(kPixels32));

QRgb pixelColour(char code) {
  switch (code) {
    case 'k':
      return kBlack;
    case 'w':
      return kWhite;
    case 'c':
      return kCyan;
    case 'g':
      return kGrey;
    default:
      return 0;  // transparent
  }
}

QImage fromPixels(std::span<const std::string_view> rows) {
  const int size = int(rows.size());
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      image.setPixel(x, y, pixelColour(rows[y][x]));
    }
  }
  return image;
}

// The same icon drawn for any size, from a design on a 32-unit grid that the 32-pixel
// image follows. Each length is rounded to whole pixels, so that the vertical edges stay
// sharp; only the rising edges are smoothed.
namespace design {
constexpr double kGrid = 32;
constexpr double kLeft = 3;         // the window's left edge
constexpr double kRight = 27;       // its right edge
constexpr double kTopAtLeft = 8.5;  // its top at the left edge
constexpr double kRise = 6;         // how much higher its top and bottom are at the right
constexpr double kHeight = 20;      // from its top to its bottom, outline included
constexpr double kLine = 1;         // its black outline, and the line under the title bar
constexpr double kTitleBar = 4;     // the cyan bar's height
constexpr double kShadow = 2;       // how far the shadow is set to the right and down
}  // namespace design

QImage drawnIcon(int size) {
  const double unit = size / design::kGrid;
  const auto pixels = [unit](double length) { return std::round(length * unit); };
  const double left = pixels(design::kLeft);
  const double right = pixels(design::kRight);
  const double top = pixels(design::kTopAtLeft);
  const double slope = pixels(design::kRise) / (right - left);
  const double height = pixels(design::kHeight);
  const double line = std::max(1.0, pixels(design::kLine));
  const double titleBar = pixels(design::kTitleBar);
  const double shadow = std::max(1.0, pixels(design::kShadow));

  // A band from x = from to x = to between two lines parallel to the window's top,
  // given by how far below the top they lie.
  const auto band = [&](double from, double to, double below, double belowEnd) {
    const auto topAt = [&](double x) { return top - slope * (x - left); };
    return QPolygonF{{{from, topAt(from) + below},
                      {to, topAt(to) + below},
                      {to, topAt(to) + belowEnd},
                      {from, topAt(from) + belowEnd}}};
  };
  const QPolygonF window = band(left, right, 0, height);
  const QPolygonF titleBarArea = band(left + line, right - line, line, line + titleBar);
  const QPolygonF pane = band(left + line, right - line, line + titleBar + line, height - line);

  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  const auto fill = [&painter](const QPolygonF& shape, QRgb colour) {
    painter.setBrush(QColor::fromRgb(colour));
    painter.drawPolygon(shape);
  };
  fill(window.translated(shadow, shadow), kGrey);
  fill(window, kBlack);
  fill(titleBarArea, kCyan);
  fill(pane, kWhite);
  return image;
}

}  // namespace

QImage programIconImage(int size) {
  if (size == int(kPixels16.size())) {
    return fromPixels(kPixels16);
  }
  if (size == int(kPixels32.size())) {
    return fromPixels(kPixels32);
  }
  return drawnIcon(size);
}

QIcon programIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
  }
  return icon;
}

}  // namespace tbeam
