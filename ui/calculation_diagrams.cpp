#include "ui/calculation_diagrams.h"

#include <QColor>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "report/quantity_text.h"
#include "report/sheet_words.h"
#include "ui/figure_labels.h"
#include "ui/notation_drawing.h"

namespace tbeam {
namespace {

// --- The section drawing's own places, in its units: the diagrams' depth 0 lies on its
// top fibre and their deepest depth on its "d" level, so the three line up.
constexpr double kDrawingTopFibre = 73;    // the middle of its 2-px top line
constexpr double kDrawingDeepest = 326.5;  // the middle of its "d" level

// --- The plots, in the drawing's units: they scale with it; labels and gaps do not.
constexpr double kStrainPlotWidth = 110;  // shortening and elongation together
constexpr double kBlockWidth = 56;
constexpr double kArrowRoom = 130;   // the longest arrow
constexpr double kMostGrowth = 2.0;  // how far plots widen into spare width
constexpr double kLeastDrawingScale = 0.35;
constexpr double kMostDrawingScale = 1.2;
constexpr double kMostPageScale = 0.7;  // on a page, where the height is what it chooses

// --- Gaps, in the picture's units.
constexpr double kPanelGap = 14;     // between two figures
constexpr double kPointGap = 3;      // between a point and its label
constexpr double kMarkGap = 4;       // between a depth mark and its label
constexpr double kArrowGap = 6;      // from the block to where the arrows start
constexpr double kKneeGap = 12;      // from the longest arrow to the force labels
constexpr double kLabelSpacing = 1;  // between two labels of a column

// Arrowheads in step with the labels: so long, and half as wide as this, per unit of size.
constexpr double kHeadLength = 0.65;
constexpr double kHeadHalfWidth = 0.27;

// --- Ink and fills: dark on white whatever the theme, like the section drawing.
const QColor kInk(0, 0, 0);
const QColor kAxisInk(80, 80, 80);
const QColor kLeaderInk(90, 90, 90);
const QColor kCompressionFill(205, 222, 245);
const QColor kTensionFill(250, 222, 196);
const QColor kCompressionInk(25, 70, 150);
const QColor kTensionInk(165, 55, 15);

QString qText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A label's words: the head alone on its first line when the whole is too wide for one.
struct Wording {
  QString name;
  QString head;
  QString tail;  // may be empty
  QStringList lines(bool split) const {
    if (tail.isEmpty()) {
      return {head};
    }
    return split ? QStringList{head, tail} : QStringList{head + QStringLiteral(" ") + tail};
  }
};

// A strain by its size and sense, as the sheet's table writes it: "0.001710 shortening".
Wording strainWording(const QString& name, double strain) {
  const QString head = name + QStringLiteral(" = ") + qText(strainText(std::fabs(strain)));
  return {name, head, strain == 0 ? QString() : QString::fromUtf8(strainSenseWord(strain))};
}

Wording forceWording(const QString& name, double newtons, const QuantityWriter& units) {
  return {name, name + QStringLiteral(" ="), qText(units.forceText(std::fabs(newtons)))};
}

// --- What the layout works with

// Maps a depth below the top fibre (mm) to y; depths outside the section's range (inputs
// that make no physical sense) are held a little beyond its ends.
struct DepthScale {
  double topY;
  double deepY;
  double deepest;  // mm at deepY
  double y(double depth) const {
    const double t = std::clamp(depth / deepest, -0.08, 1.08);
    return topY + t * (deepY - topY);
  }
};

// A label on its way: where it would stand, and how its leader runs if it has to move.
enum class LeaderShape {
  Straight,  // from the point to the nearest point of the label's edge
  ToLeft,    // a force: from its arrow's end to the label's left edge
  ToRight,   // a depth mark: to the label's right edge
  None,      // a force of zero: there is nothing to lead from
};

struct Placing {
  Wording wording;
  QStringList lines;
  QSizeF size;
  QPointF anchor;
  QPointF wanted;  // the top-left corner it wants
  LeaderShape shape;
  QRectF rect;  // where it ends up
};

struct Context {
  const Calculation& calculation;
  QRectF target;
  QFont font;
  double captionTop;
  Placing place(const Wording& wording, bool split, QPointF anchor, LeaderShape shape) const {
    const QStringList lines = wording.lines(split);
    return {wording, lines, labelSize(font, lines), anchor, anchor, shape, {}};
  }
  double widthOf(const Wording& wording, bool split) const {
    return labelSize(font, wording.lines(split)).width();
  }
};

// Spreads the labels of one column down it, in the order given.
void spreadColumn(std::vector<Placing*>& column, double lo, double hi) {
  std::vector<ColumnItem> items;
  for (const Placing* p : column) {
    items.push_back({p->wanted.y(), p->size.height()});
  }
  const std::vector<double> tops = spreadInColumn(items, lo, hi, kLabelSpacing);
  for (std::size_t i = 0; i < column.size(); ++i) {
    column[i]->rect = QRectF(QPointF(column[i]->wanted.x(), tops[i]), column[i]->size);
  }
}

void sortByWantedTop(std::vector<Placing*>& column) {
  std::stable_sort(column.begin(), column.end(), [](const Placing* p, const Placing* q) {
    return p->wanted.y() < q->wanted.y();
  });
}

// A level line a leader must not run along: an arrow, named by its owner, or the
// neutral axis, which has none.
struct Level {
  QString owner;
  QLineF line;
};

// True when none of the lines but the label's own arrow lies along y between from and to.
bool clearOfLines(const std::vector<Level>& lines, const QString& own, double y, double from,
                  double to) {
  return std::none_of(lines.begin(), lines.end(), [&](const Level& level) {
    const double left = std::min(level.line.x1(), level.line.x2());
    const double right = std::max(level.line.x1(), level.line.x2());
    return level.owner != own && std::fabs(level.line.y1() - y) < 2.5 && left < to && right > from;
  });
}

// A force label's leader: straight where the label stands at its arrow's depth; else off
// the arrow's end at 45 degrees to the label's height and along it, clear of the other
// arrows and of the axis, or where that would run along one, slanting to the column.
QPolygonF forceLeader(const Placing& p, const std::vector<Level>& lines) {
  const double y = p.rect.center().y();
  const QPointF end(p.rect.left(), y);
  if (std::fabs(y - p.anchor.y()) <= 0.5) {
    return QPolygonF{{p.anchor, QPointF(p.rect.left(), p.anchor.y())}};
  }
  const double knee = p.rect.left() - kKneeGap + 4;
  const double bend = p.anchor.x() + std::fabs(y - p.anchor.y());
  if (bend < knee && clearOfLines(lines, p.wording.name, y, bend, end.x())) {
    return QPolygonF{{p.anchor, QPointF(bend, y), end}};
  }
  return QPolygonF{{p.anchor, QPointF(std::max(p.anchor.x(), knee), y), end}};
}

QPolygonF leaderOf(const Placing& p, const std::vector<Level>& lines) {
  const QRectF wantedRect(p.wanted, p.size);
  const bool moved = std::fabs(p.rect.top() - wantedRect.top()) > 0.5 ||
                     std::fabs(p.rect.left() - wantedRect.left()) > 0.5;
  switch (p.shape) {
    case LeaderShape::None:
      return {};
    case LeaderShape::ToLeft:
      return forceLeader(p, lines);
    case LeaderShape::ToRight:
      return moved ? QPolygonF{{p.anchor, QPointF(p.rect.right(), p.rect.center().y())}}
                   : QPolygonF{};
    case LeaderShape::Straight:
      break;
  }
  return moved ? QPolygonF{{p.anchor, nearestPointOnEdge(p.rect, p.anchor)}} : QPolygonF{};
}

// --- What the diagrams say, before anything is placed

struct SteelPoint {
  Wording wording;
  double depth;   // mm
  double strain;  // elongation positive
};

struct ForceWords {
  Wording wording;
  double depth;        // mm
  double compression;  // N; negative for a tension
};

struct DiagramWords {
  Wording top;
  Wording c;
  std::vector<SteelPoint> steel;  // the tension steel, then A's where there is any
  Wording stress;
  std::vector<ForceWords> forces;
  Wording a;
  Wording hf;
};

std::vector<ForceWords> forcesOf(const AnalysisValues& v, const QuantityWriter& units) {
  std::vector<ForceWords> forces;
  const auto add = [&forces, &units](const char* name, double depth, double compression) {
    forces.push_back(
        {forceWording(QString::fromUtf8(name), compression, units), depth, compression});
  };
  if (v.block.parts) {
    add("Cf", v.block.parts->flange.depth, v.block.parts->flange.force);
    add("Cw", v.block.parts->web.depth, v.block.parts->web.force);
  } else {
    add("Cc", v.block.yc, v.block.Cc);
  }
  if (v.compression) {
    const CompressionSteel& l = *v.compression;
    add(l.compressed ? "Cs" : "T'", l.depth, l.Cs);
  }
  add("T", v.tension.depth, -v.tension.T);
  return forces;
}

// The labels' numbers in the sheet's units, by its writers.
DiagramWords wordsOf(const AnalysisValues& v, const QuantityWriter& units) {
  DiagramWords words;
  words.top = {QStringLiteral("εcu"), QStringLiteral("εcu = 0.003"),
               QString::fromUtf8(strainSenseWord(-kConcreteCrushingStrain))};
  words.c = {QStringLiteral("c"), QStringLiteral("c = ") + qText(units.lengthText(v.c)), {}};
  words.steel.push_back(
      {strainWording(QStringLiteral("εs"), v.tension.epsS), v.tension.depth, v.tension.epsS});
  if (v.compression) {
    const double strain = -v.compression->epsSPrime;
    words.steel.push_back(
        {strainWording(QStringLiteral("ε's"), strain), v.compression->depth, strain});
  }
  words.stress = {QStringLiteral("0.85 f'c"), QStringLiteral("0.85 f'c ="),
                  qText(units.stressText(v.block.stress))};
  words.forces = forcesOf(v, units);
  words.a = {QStringLiteral("a"), QStringLiteral("a"), {}};
  words.hf = {QStringLiteral("hf"), QStringLiteral("hf"), {}};
  return words;
}

// --- The room each part takes across: labels and gaps keep their size, plots scale.

struct Budget {
  double strainFixed = 0;
  double forceFixed = 0;
  double fixed = 0;     // the whole picture's
  double perScale = 0;  // the whole picture's, at one unit of the drawing to one of the picture
};

double marksWidth(const Context& context, const DiagramWords& words) {
  return std::max(context.widthOf(words.a, false), context.widthOf(words.hf, false));
}

double widestForce(const Context& context, const DiagramWords& words, bool split) {
  double widest = 0;
  for (const ForceWords& force : words.forces) {
    widest = std::max(widest, context.widthOf(force.wording, split));
  }
  return widest;
}

// Which labels are set in two lines, head over tail, to leave the plots more width.
struct Wrapping {
  bool strains = false;
  bool forces = false;
};

Budget budgetOf(const Context& context, const DiagramWords* words, const Wrapping& wrapping) {
  Budget budget;
  if (!words) {
    budget.fixed = kPanelGap + 12.0 * context.font.pixelSize();  // the message's least room
    budget.perScale = kNotationWidth;
    return budget;
  }
  double left = context.widthOf(words->c, false) + kMarkGap;
  double right = 0;
  for (const SteelPoint& point : words->steel) {
    double& side = point.strain < 0 ? left : right;
    side = std::max(side, context.widthOf(point.wording, wrapping.strains) + kPointGap);
  }
  budget.strainFixed = left + right + 2;
  budget.forceFixed = marksWidth(context, *words) + kMarkGap + 2 + kArrowGap + kKneeGap +
                      widestForce(context, *words, wrapping.forces) + 1;
  budget.fixed = 2 * kPanelGap + budget.strainFixed + budget.forceFixed;
  budget.perScale = kNotationWidth + kStrainPlotWidth + kBlockWidth + kArrowRoom;
  return budget;
}

// How large the section drawing is drawn: as tall as the room allows, unless the width
// with the diagrams beside it does not.
double drawingScale(const Context& context, const Budget& budget) {
  const double byHeight = (context.captionTop - context.target.top() - 2) / kNotationHeight;
  const double byWidth = (context.target.width() - budget.fixed) / budget.perScale;
  return std::clamp(std::min(byHeight, byWidth), 0.05, kMostDrawingScale);
}

// The budget of one-line labels, or of two-line ones where those let the figures be
// drawn clearly larger: the strains' first, whose sense words make them long, then the
// forces', which read worse broken.
Budget fittingBudget(const Context& context, const DiagramWords* words, Wrapping& wrapping) {
  wrapping = {};
  Budget budget = budgetOf(context, words, wrapping);
  if (!words) {
    return budget;
  }
  const struct {
    Wrapping wrapping;
    double worth;  // the least gain in scale that pays for the broken lines
  } steps[] = {{{true, false}, 1.01}, {{true, true}, 1.15}};
  for (const auto& step : steps) {
    const Budget wider = budgetOf(context, words, step.wrapping);
    if (drawingScale(context, wider) > step.worth * drawingScale(context, budget)) {
      wrapping = step.wrapping;
      budget = wider;
    }
  }
  return budget;
}

// --- The strain diagram

struct Panel {
  double left;
  double right;
};

// Zero strain at x0; a strain e (elongation positive) at x0 + k·e.
struct StrainAxis {
  double x0;
  double k;
  double x(double e) const { return x0 + k * e; }
};

// A strain the plot must reach on one side, and the room its label needs beyond it.
struct Reach {
  double strain;  // its size
  double room;
};

// The one scale of strain that puts every reach inside left .. right: the largest k for
// which some x0 does, and that x0 in the middle of the places that would do.
StrainAxis fitStrainAxis(double left, double right, const std::vector<Reach>& shortening,
                         const std::vector<Reach>& elongation) {
  double k = std::numeric_limits<double>::infinity();
  for (const Reach& a : shortening) {
    for (const Reach& b : elongation) {
      if (a.strain + b.strain > 0) {
        k = std::min(k, (right - left - a.room - b.room) / (a.strain + b.strain));
      }
    }
  }
  if (!std::isfinite(k) || k < 0) {
    k = 0;  // the labels alone fill the width: the plot has none
  }
  double lowest = left;
  double highest = right;
  for (const Reach& a : shortening) {
    lowest = std::max(lowest, left + a.room + k * a.strain);
  }
  for (const Reach& b : elongation) {
    highest = std::min(highest, right - b.room - k * b.strain);
  }
  return {std::clamp((lowest + highest) / 2, left, right), k};
}

StrainAxis strainAxisFor(const Context& context, const Panel& panel, const DiagramWords& words,
                         bool split) {
  std::vector<Reach> shortening{{kConcreteCrushingStrain, 1},
                                {0, context.widthOf(words.c, false) + kMarkGap}};
  std::vector<Reach> elongation{{0, 1}};
  for (const SteelPoint& point : words.steel) {
    const Reach label{std::fabs(point.strain), context.widthOf(point.wording, split) + kPointGap};
    (point.strain < 0 ? shortening : elongation).push_back(label);
  }
  return fitStrainAxis(panel.left + 1, panel.right - 1, shortening, elongation);
}

// The stretched steel deepest below the top fibre, where the elongation is largest.
const SteelPoint* deepestStretched(const DiagramWords& words) {
  const SteelPoint* deepest = nullptr;
  for (const SteelPoint& point : words.steel) {
    if (point.strain >= 0 && (!deepest || point.depth > deepest->depth)) {
      deepest = &point;
    }
  }
  return deepest;
}

StrainFigure strainFigure(const StrainAxis& axis, const DepthScale& scale, double c,
                          const DiagramWords& words) {
  StrainFigure figure{axis.x0, {}, {}, {}};
  const double y0 = scale.y(0);
  const double yc = scale.y(c);
  const QPointF top(axis.x(-kConcreteCrushingStrain), y0);
  if (yc - y0 > 0.5 && axis.x0 - top.x() > 0.5) {
    figure.shortening = QPolygonF{{QPointF(axis.x0, y0), top, QPointF(axis.x0, yc)}};
  }
  if (const SteelPoint* deepest = deepestStretched(words)) {
    const QPointF end(axis.x(deepest->strain), scale.y(deepest->depth));
    if (end.y() - yc > 0.5 && end.x() - axis.x0 > 0.5) {
      figure.elongation = QPolygonF{{QPointF(axis.x0, yc), end, QPointF(axis.x0, end.y())}};
    }
  }
  for (const SteelPoint& point : words.steel) {
    const double y = scale.y(point.depth);
    figure.layers.push_back(QLineF(QPointF(axis.x0, y), QPointF(axis.x(point.strain), y)));
  }
  return figure;
}

double clampX(double x, double width, const Panel& panel) {
  return std::max(panel.left, std::min(x, panel.right - width));
}

// Each strain label beside its point, on the point's side of the zero line and clear of
// the plot: below-left of a shortening, above-right of an elongation, right of the
// deepest one. c hangs below the axis, left of the zero line; εcu stands above the top.
void placeStrainLabels(const Context& context, const Panel& panel, const StrainAxis& axis,
                       const DepthScale& scale, double c, const DiagramWords& words, bool split,
                       std::vector<Placing>& labels) {
  const double y0 = scale.y(0);
  const QPointF top(axis.x(-kConcreteCrushingStrain), y0);
  // Nothing else stands above the top fibre: one line unless the panel is narrower.
  const bool topSplit = context.widthOf(words.top, false) > panel.right - panel.left;
  Placing& topLabel =
      labels.emplace_back(context.place(words.top, topSplit, top, LeaderShape::Straight));
  topLabel.wanted = {top.x() - topLabel.size.width() / 2, y0 - 5 - topLabel.size.height()};

  const QPointF axisPoint(axis.x0, scale.y(c));
  Placing& cLabel =
      labels.emplace_back(context.place(words.c, false, axisPoint, LeaderShape::Straight));
  cLabel.wanted = {axis.x0 - kMarkGap - cLabel.size.width(), axisPoint.y() + 2};

  const SteelPoint* deepest = deepestStretched(words);
  for (const SteelPoint& point : words.steel) {
    const QPointF at(axis.x(point.strain), scale.y(point.depth));
    // One line wherever it fits between the point and the panel's edge on its side.
    const double room =
        point.strain < 0 ? at.x() - kPointGap - panel.left : panel.right - at.x() - kPointGap;
    const bool broken = split && context.widthOf(point.wording, false) > room;
    Placing& label =
        labels.emplace_back(context.place(point.wording, broken, at, LeaderShape::Straight));
    const QSizeF size = label.size;
    if (point.strain < 0) {
      label.wanted = {at.x() - kPointGap - size.width(), at.y() + kPointGap};
    } else if (&point == deepest) {
      label.wanted = {at.x() + kPointGap, at.y() - size.height() / 2};
    } else {
      label.wanted = {at.x() + kPointGap, at.y() - kPointGap - size.height()};
    }
  }
  for (Placing& label : labels) {
    label.wanted.setX(clampX(label.wanted.x(), label.size.width(), panel));
  }
}

// The labels of the strain diagram in their columns: above the top fibre, left of the
// zero line and right of it.
void spreadStrainLabels(const Context& context, double y0, const StrainAxis& axis,
                        std::vector<Placing>& labels) {
  std::vector<Placing*> above{&labels[0]};
  std::vector<Placing*> left;
  std::vector<Placing*> right;
  for (std::size_t i = 1; i < labels.size(); ++i) {
    (labels[i].anchor.x() < axis.x0 || i == 1 ? left : right).push_back(&labels[i]);
  }
  spreadColumn(above, context.target.top() + 1, y0 - 2);
  sortByWantedTop(left);
  sortByWantedTop(right);
  spreadColumn(left, y0 + 1, context.captionTop);
  spreadColumn(right, y0 + 1, context.captionTop);
}

void layoutStrains(const Context& context, const Panel& panel, const DepthScale& scale,
                   const AnalysisValues& v, const DiagramWords& words, bool split,
                   FiguresLayout& out, std::vector<Placing>& placings) {
  const StrainAxis axis = strainAxisFor(context, panel, words, split);
  out.strains = strainFigure(axis, scale, v.c, words);
  out.zeroLines.push_back(QLineF(axis.x0, scale.y(0) - 6, axis.x0, scale.deepY + 6));
  out.neutralAxis.push_back(QLineF(panel.left + 2, scale.y(v.c), panel.right - 2, scale.y(v.c)));
  std::vector<Placing> labels;
  placeStrainLabels(context, panel, axis, scale, v.c, words, split, labels);
  spreadStrainLabels(context, scale.y(0), axis, labels);
  placings.insert(placings.end(), labels.begin(), labels.end());
}

// --- The stress and force diagram

// Arrows whose depths differ by less than this overlap on the page: their labels' order
// down the column follows the arrows' lengths instead of their depths.
constexpr double kSameLine = 4;

struct ForcePlaces {
  double x0;  // the zero line and the block's left edge
  double blockRight;
  double start;      // where the arrows start, right of the block
  double room;       // the longest arrow
  double labelLeft;  // the force labels' column
};

ForcePlaces forcePlaces(const Context& context, const Panel& panel, const DiagramWords& words,
                        double plotScale) {
  ForcePlaces places{};
  places.x0 = panel.left + marksWidth(context, words) + kMarkGap + 2;
  places.blockRight = places.x0 + kBlockWidth * plotScale;
  places.start = places.blockRight + kArrowGap;
  places.room = kArrowRoom * plotScale;
  places.labelLeft = places.start + places.room + kKneeGap;
  return places;
}

// The block of 0.85 f'c over a where that stress is above zero, hf across it when it
// reaches the web, the stress above it and the depth marks left of it.
void layoutBlock(const Context& context, const Panel& panel, const ForcePlaces& places,
                 const DepthScale& scale, const AnalysisValues& v, const DiagramWords& words,
                 ForceFigure& figure, std::vector<Placing>& labels) {
  const double y0 = scale.y(0);
  const double ya = scale.y(v.a);
  Placing& stress = labels.emplace_back(
      context.place(words.stress, false, QPointF(places.x0, y0), LeaderShape::Straight));
  stress.wanted = {clampX(places.x0, stress.size.width(), panel), y0 - 5 - stress.size.height()};
  if (!(v.block.stress > 0) || !(ya - y0 > 0.5)) {
    return;  // no stress, or no depth: no block, and nothing to mark on it
  }
  figure.block = QRectF(QPointF(places.x0, y0), QPointF(places.blockRight, ya));
  std::vector<std::pair<const Wording*, double>> marks{{&words.a, ya}};
  const double yf = scale.y(context.calculation.section.hf);
  if (v.block.reachesWeb && yf > y0 && yf < ya) {
    figure.flangeLine = QLineF(places.x0, yf, places.blockRight, yf);
    marks.insert(marks.begin(), {&words.hf, yf});
  }
  for (const auto& [wording, y] : marks) {
    Placing& mark = labels.emplace_back(
        context.place(*wording, false, QPointF(places.x0, y), LeaderShape::ToRight));
    mark.wanted = {places.x0 - kMarkGap - mark.size.width(), y - mark.size.height() / 2};
  }
}

// The arrows to one scale of force, the largest as long as the room; one too small to see
// at that scale is drawn at the least length that shows its head. A force of zero has no
// arrow; its label says 0 at its depth.
void layoutArrows(const Context& context, const ForcePlaces& places, const DepthScale& scale,
                  const DiagramWords& words, bool split, ForceFigure& figure,
                  std::vector<Placing>& labels, std::vector<double>& lengths) {
  double largest = 0;
  for (const ForceWords& force : words.forces) {
    largest = std::max(largest, std::fabs(force.compression));
  }
  // A force too small to draw to scale still shows its head and a little of its shaft.
  const double shortest = std::min(places.room, kHeadLength * context.font.pixelSize() + 4);
  for (const ForceWords& force : words.forces) {
    const double y = scale.y(force.depth);
    const double share = largest > 0 ? std::fabs(force.compression) / largest : 0;
    const double length = share > 0 ? std::max(shortest, places.room * share) : 0;
    Placing& label = labels.emplace_back(
        context.place(force.wording, split, QPointF(places.start, y), LeaderShape::None));
    label.wanted = {places.labelLeft, y - label.size.height() / 2};
    lengths.push_back(length);
    if (length > 0) {
      const bool tension = force.compression < 0;
      const QPointF near(places.start, y);
      const QPointF far(places.start + length, y);
      figure.arrows.push_back(
          {force.wording.name, tension ? near : far, tension ? far : near, tension});
      label.anchor = QPointF(far.x() + 1.5, y);
      label.shape = LeaderShape::ToLeft;
    }
  }
}

// The slot, top to bottom, of the arrow of a line that ranks so among its lengths.
std::size_t slotOf(std::size_t rank, std::size_t count) {
  const std::size_t middle = (count - 1) / 2;
  const std::size_t out = (rank + 1) / 2;
  return rank % 2 == 1 ? middle + out : middle - out;
}

// The labels of arrows on one line, top to bottom: the longest arrow's in the middle and
// the shorter ones' further out by turns. Arrows of one length are drawn as one; theirs
// keep the order of their depths.
std::vector<std::size_t> lineOrder(std::vector<std::size_t> line,
                                   const std::vector<Placing>& labels,
                                   const std::vector<double>& lengths) {
  std::stable_sort(line.begin(), line.end(),
                   [&lengths](std::size_t i, std::size_t j) { return lengths[i] > lengths[j]; });
  std::vector<std::size_t> slots(line.size());
  for (std::size_t first = 0; first < line.size();) {
    std::size_t end = first + 1;
    while (end < line.size() && std::fabs(lengths[line[end]] - lengths[line[first]]) < 0.01) {
      ++end;
    }
    std::vector<std::size_t> places;
    for (std::size_t rank = first; rank < end; ++rank) {
      places.push_back(slotOf(rank, line.size()));
    }
    std::sort(places.begin(), places.end());
    std::vector<std::size_t> alike(line.begin() + first, line.begin() + end);
    std::stable_sort(alike.begin(), alike.end(), [&labels](std::size_t i, std::size_t j) {
      return labels[i].anchor.y() < labels[j].anchor.y();
    });
    for (std::size_t k = 0; k < alike.size(); ++k) {
      slots[places[k]] = alike[k];
    }
    first = end;
  }
  return slots;
}

// The force labels in the order they take down their column: by depth, except that
// arrows on one line put their labels around it with the longest in the middle and the
// shortest outermost, so that no leader runs along another arrow or crosses a leader.
std::vector<Placing*> forceColumn(std::vector<Placing>& labels,
                                  const std::vector<double>& lengths) {
  std::vector<std::size_t> byDepth(labels.size());
  for (std::size_t i = 0; i < byDepth.size(); ++i) {
    byDepth[i] = i;
  }
  std::stable_sort(byDepth.begin(), byDepth.end(), [&labels](std::size_t i, std::size_t j) {
    return labels[i].anchor.y() < labels[j].anchor.y();
  });
  std::vector<Placing*> column;
  for (std::size_t first = 0; first < byDepth.size();) {
    std::size_t end = first + 1;
    while (end < byDepth.size() &&
           labels[byDepth[end]].anchor.y() - labels[byDepth[end - 1]].anchor.y() < kSameLine) {
      ++end;
    }
    const std::vector<std::size_t> line(byDepth.begin() + first, byDepth.begin() + end);
    double sum = 0;
    for (const std::size_t i : line) {
      sum += labels[i].anchor.y();
    }
    for (const std::size_t i : lineOrder(line, labels, lengths)) {
      Placing& label = labels[i];
      label.wanted.setY(sum / static_cast<double>(line.size()) - label.size.height() / 2);
      column.push_back(&label);
    }
    first = end;
  }
  return column;
}

void layoutForces(const Context& context, const Panel& panel, const DepthScale& scale,
                  double plotScale, const AnalysisValues& v, const DiagramWords& words, bool split,
                  FiguresLayout& out, std::vector<Placing>& placings) {
  const ForcePlaces places = forcePlaces(context, panel, words, plotScale);
  ForceFigure figure{places.x0, {}, {}, {}};
  std::vector<Placing> block;
  layoutBlock(context, panel, places, scale, v, words, figure, block);
  std::vector<Placing> forces;
  std::vector<double> lengths;
  layoutArrows(context, places, scale, words, split, figure, forces, lengths);

  const double y0 = scale.y(0);
  std::vector<Placing*> stress{&block[0]};
  spreadColumn(stress, context.target.top() + 1, y0 - 2);
  std::vector<Placing*> marks;
  for (std::size_t i = 1; i < block.size(); ++i) {
    marks.push_back(&block[i]);
  }
  spreadColumn(marks, context.target.top() + 1, context.captionTop);
  const QRectF& stressRect = block[0].rect;
  const double lo = stressRect.right() > places.labelLeft ? stressRect.bottom() + kLabelSpacing
                                                          : context.target.top() + 1;
  std::vector<Placing*> column = forceColumn(forces, lengths);
  spreadColumn(column, lo, context.captionTop);

  out.forces = figure;
  out.zeroLines.push_back(QLineF(places.x0, y0 - 6, places.x0, scale.deepY + 6));
  // Across the block and the arrows, ending where the leaders bend to their labels.
  out.neutralAxis.push_back(
      QLineF(panel.left + 2, scale.y(v.c), places.start + places.room + 2, scale.y(v.c)));
  placings.insert(placings.end(), block.begin(), block.end());
  placings.insert(placings.end(), forces.begin(), forces.end());
}

// --- The whole picture

// Where no label may go: inside the picture, above the captions.
QRectF labelBounds(const Context& context) {
  return QRectF(QPointF(context.target.left(), context.target.top()),
                QPointF(context.target.right(), context.captionTop));
}

// The top nearest to rect's own at which it covers none of placed, inside bounds; its
// own where there is none.
double freeTop(const QRectF& rect, const std::vector<QRectF>& placed, const QRectF& bounds) {
  std::vector<double> tops{rect.top()};
  for (const QRectF& other : placed) {
    tops.push_back(other.bottom() + kLabelSpacing);
    tops.push_back(other.top() - kLabelSpacing - rect.height());
  }
  std::sort(tops.begin(), tops.end(), [&rect](double a, double b) {
    return std::fabs(a - rect.top()) < std::fabs(b - rect.top());
  });
  for (const double top : tops) {
    const QRectF moved = rect.translated(0, top - rect.top());
    if (top >= bounds.top() && moved.bottom() <= bounds.bottom() &&
        std::none_of(placed.begin(), placed.end(),
                     [&moved](const QRectF& other) { return labelsOverlap(moved, other); })) {
      return top;
    }
  }
  return rect.top();
}

// What no column could give, in a picture too small for its labels: each label kept
// inside, and moved up or down, as little as will do, off any label placed before it.
void keepApart(std::vector<Placing>& labels, const QRectF& bounds) {
  std::vector<QRectF> placed;
  for (Placing& label : labels) {
    QRectF& r = label.rect;
    r.moveLeft(std::max(bounds.left(), std::min(r.left(), bounds.right() - r.width())));
    r.moveTop(std::max(bounds.top(), std::min(r.top(), bounds.bottom() - r.height())));
    r.moveTop(freeTop(r, placed, bounds));
    placed.push_back(r);
  }
}

void finishLabels(const Context& context, std::vector<Placing>& placings, FiguresLayout& out) {
  keepApart(placings, labelBounds(context));
  std::vector<Level> lines;
  if (out.forces) {
    for (const FigureArrow& arrow : out.forces->arrows) {
      lines.push_back({arrow.name, QLineF(arrow.tail, arrow.tip)});
    }
  }
  for (const QLineF& axis : out.neutralAxis) {
    lines.push_back({{}, axis});
  }
  for (const Placing& p : placings) {
    out.labels.push_back({p.wording.name, p.lines, p.rect, p.anchor, leaderOf(p, lines)});
  }
}

QFont captionFont(int pixelSize) {
  QFont font = calculationFont(pixelSize);
  font.setBold(true);
  return font;
}

double captionHeight(int pixelSize) {
  return std::ceil(QFontMetricsF(captionFont(pixelSize)).height()) + 4;
}

void addCaption(const Context& context, FiguresLayout& out, const char* text, double left,
                double right) {
  const QString words = QString::fromUtf8(text);
  const double width =
      std::max(right - left,
               QFontMetricsF(captionFont(context.font.pixelSize())).horizontalAdvance(words) + 4);
  const double middle = (left + right) / 2;
  const double x =
      std::max(context.target.left(), std::min(middle - width / 2, context.target.right() - width));
  out.captions.push_back(
      {words, QRectF(x, context.captionTop, width, context.target.bottom() - context.captionTop)});
}

DepthScale depthScaleFor(const QRectF& section, double scale, const SectionRecord& s) {
  const double deepest = std::max({s.d, s.dPrime, 0.0});
  return {section.top() + kDrawingTopFibre * scale, section.top() + kDrawingDeepest * scale,
          deepest > 0 && std::isfinite(deepest) ? deepest : 1.0};
}

void layoutMessage(const Context& context, const DepthScale& depths, FiguresLayout& out) {
  const double left = out.section.right() + kPanelGap;
  out.message =
      FigureText{QStringLiteral("No diagrams: the section was not solved (") +
                     qText(context.calculation.analysis.reason) + QStringLiteral(")."),
                 QRectF(QPointF(left, depths.topY),
                        QPointF(std::max(left, context.target.right() - 2), depths.deepY))};
}

Context contextFor(const Calculation& calculation, const QRectF& target, int labelPixelSize) {
  const QFont font = calculationFont(labelPixelSize);
  return {calculation, target, font, target.bottom() - captionHeight(labelPixelSize)};
}

}  // namespace

int screenLabelPixelSize() {
  return QFontInfo(QGuiApplication::font()).pixelSize();
}

QFont calculationFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Arial"), QStringLiteral("Helvetica")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

FiguresLayout layoutCalculationFigures(const Calculation& calculation, const QRectF& target,
                                       int labelPixelSize) {
  FiguresLayout out;
  out.picture = target;
  out.labelPixelSize = labelPixelSize;
  out.compressionSteel = calculation.section.AsPrime > 0;
  out.tensionSteel = calculation.section.As > 0;
  if (target.isEmpty() || labelPixelSize <= 0) {
    return out;
  }
  const Context context = contextFor(calculation, target, labelPixelSize);
  const std::optional<AnalysisValues>& values = calculation.analysis.values;
  const std::optional<DiagramWords> words =
      values ? std::optional<DiagramWords>(wordsOf(*values, QuantityWriter(calculation.units)))
             : std::nullopt;
  const DiagramWords* said = words ? &*words : nullptr;
  Wrapping wrapping;
  const Budget budget = fittingBudget(context, said, wrapping);
  const double scale = drawingScale(context, budget);
  const double plots = words ? (kStrainPlotWidth + kBlockWidth + kArrowRoom) * scale : 0;
  double spare = std::max(0.0, target.width() - budget.fixed - budget.perScale * scale);
  const double growth = plots > 0 ? std::min(kMostGrowth, 1 + spare / plots) : 1;
  spare -= plots * (growth - 1);
  const double left = target.left() + (words ? spare / 2 : 0);
  const double body = context.captionTop - target.top();
  out.section = QRectF(left, target.top() + std::max(0.0, (body - kNotationHeight * scale) / 2),
                       kNotationWidth * scale, kNotationHeight * scale);
  addCaption(context, out, "Section (notation)", out.section.left(), out.section.right());
  const DepthScale depths = depthScaleFor(out.section, scale, calculation.section);
  std::vector<Placing> placings;
  if (!words) {
    layoutMessage(context, depths, out);
    return out;
  }
  const Panel strains{
      out.section.right() + kPanelGap,
      out.section.right() + kPanelGap + budget.strainFixed + kStrainPlotWidth * scale * growth};
  const Panel forces{strains.right + kPanelGap, strains.right + kPanelGap + budget.forceFixed +
                                                    (kBlockWidth + kArrowRoom) * scale * growth};
  layoutStrains(context, strains, depths, *values, *words, wrapping.strains, out, placings);
  layoutForces(context, forces, depths, scale * growth, *values, *words, wrapping.forces, out,
               placings);
  finishLabels(context, placings, out);
  addCaption(context, out, "Strains", strains.left, strains.right);
  addCaption(context, out, "Stresses and forces", forces.left, forces.right);
  return out;
}

namespace {

// --- Painting what the layout says

QPen pen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
  return QPen(colour, width, style, Qt::FlatCap, Qt::MiterJoin);
}

void paintSection(QPainter& painter, const FiguresLayout& layout) {
  const double scale = layout.section.width() / kNotationWidth;
  if (!(scale > 0)) {
    return;
  }
  NotationContent content;
  content.compressionSteel = layout.compressionSteel;
  content.tensionSteel = layout.tensionSteel;
  content.leastLabelPixelSize = static_cast<int>(std::ceil(layout.labelPixelSize / scale));
  painter.save();
  painter.translate(layout.section.topLeft());
  painter.scale(scale, scale);
  drawNotation(painter, content);
  painter.restore();
}

void paintStrains(QPainter& painter, const StrainFigure& figure) {
  painter.setPen(pen(kInk, 1.2));
  painter.setBrush(kCompressionFill);
  if (!figure.shortening.isEmpty()) {
    painter.drawPolygon(figure.shortening);
  }
  painter.setBrush(kTensionFill);
  if (!figure.elongation.isEmpty()) {
    painter.drawPolygon(figure.elongation);
  }
  for (const QLineF& layer : figure.layers) {
    painter.setPen(pen(kInk, 1.2));
    painter.drawLine(layer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawEllipse(layer.p2(), 2.5, 2.5);
  }
  painter.setBrush(Qt::NoBrush);
}

// A filled head at the tip, its size in step with the labels'.
void paintArrow(QPainter& painter, const FigureArrow& arrow, double labelPixelSize) {
  const QColor& colour = arrow.tension ? kTensionInk : kCompressionInk;
  const double direction = arrow.tip.x() >= arrow.tail.x() ? 1 : -1;
  const double head =
      std::min(kHeadLength * labelPixelSize, std::fabs(arrow.tip.x() - arrow.tail.x()));
  const double halfWidth = kHeadHalfWidth * labelPixelSize;
  const QPointF back(arrow.tip.x() - direction * head, arrow.tip.y());
  painter.setPen(pen(colour, 1.6));
  painter.drawLine(QLineF(arrow.tail, back));
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(
      QPolygonF{{arrow.tip, back + QPointF(0, halfWidth), back - QPointF(0, halfWidth)}});
  painter.setBrush(Qt::NoBrush);
}

void paintForces(QPainter& painter, const ForceFigure& figure, double labelPixelSize) {
  if (figure.block) {
    painter.setPen(pen(kInk, 1.2));
    painter.setBrush(kCompressionFill);
    painter.drawRect(*figure.block);
    painter.setBrush(Qt::NoBrush);
  }
  if (figure.flangeLine) {
    painter.setPen(pen(kInk, 1, Qt::DashLine));
    painter.drawLine(*figure.flangeLine);
  }
  for (const FigureArrow& arrow : figure.arrows) {
    paintArrow(painter, arrow, labelPixelSize);
  }
}

void paintAxes(QPainter& painter, const FiguresLayout& layout) {
  painter.setPen(pen(kAxisInk, 1));
  for (const QLineF& line : layout.zeroLines) {
    painter.drawLine(line);
  }
  painter.setPen(pen(kAxisInk, 1, Qt::DashLine));
  for (const QLineF& line : layout.neutralAxis) {
    painter.drawLine(line);
  }
}

// Leaders first, then each label on its white ground, which keeps it legible where it
// crosses a line. A leader that bends leaves its arrow at a dot.
void paintLabels(QPainter& painter, const FiguresLayout& layout) {
  for (const FigureLabel& label : layout.labels) {
    if (label.leader.size() < 2) {
      continue;
    }
    painter.setPen(pen(kLeaderInk, 0.8));
    painter.drawPolyline(label.leader);
    if (label.leader.size() > 2) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(kLeaderInk);
      painter.drawEllipse(label.leader.first(), 1.8, 1.8);
      painter.setBrush(Qt::NoBrush);
    }
  }
  const QFont font = calculationFont(layout.labelPixelSize);
  const double line = QFontMetricsF(font).height();
  painter.setFont(font);
  for (const FigureLabel& label : layout.labels) {
    painter.fillRect(label.rect, Qt::white);
    painter.setPen(kInk);
    for (int i = 0; i < label.lines.size(); ++i) {
      const QRectF place(label.rect.left() + kLabelPaddingX,
                         label.rect.top() + kLabelPaddingY + i * line,
                         label.rect.width() - kLabelPaddingX, line);
      painter.drawText(place, Qt::AlignLeft | Qt::AlignTop, label.lines[i]);
    }
  }
}

void paintTexts(QPainter& painter, const FiguresLayout& layout) {
  painter.setPen(kInk);
  painter.setFont(captionFont(layout.labelPixelSize));
  for (const FigureText& caption : layout.captions) {
    painter.drawText(caption.rect, Qt::AlignHCenter | Qt::AlignTop, caption.text);
  }
  if (layout.message) {
    painter.setFont(calculationFont(layout.labelPixelSize));
    painter.drawText(layout.message->rect, Qt::AlignCenter | Qt::TextWordWrap,
                     layout.message->text);
  }
}

}  // namespace

void drawCalculationFigures(QPainter& painter, const FiguresLayout& layout) {
  if (layout.picture.isEmpty()) {
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(layout.picture, Qt::white);
  paintSection(painter, layout);
  if (layout.strains) {
    paintStrains(painter, *layout.strains);
  }
  if (layout.forces) {
    paintForces(painter, *layout.forces, layout.labelPixelSize);
  }
  paintAxes(painter, layout);
  paintLabels(painter, layout);
  paintTexts(painter, layout);
  painter.restore();
}

void drawCalculationFigures(QPainter& painter, const QRectF& target, const Calculation& calculation,
                            int labelPixelSize) {
  drawCalculationFigures(painter, layoutCalculationFigures(calculation, target, labelPixelSize));
}

void drawCalculationFigures(QPainter& painter, const QRectF& target,
                            const Calculation& calculation) {
  drawCalculationFigures(painter, target, calculation, screenLabelPixelSize());
}

QSizeF calculationFiguresSize() {
  return {970, 414};
}

QSizeF calculationFiguresMinimumSize(int labelPixelSize) {
  // Room for the plots at the least scale and for labels some eight letters wide in each
  // of the diagrams' four columns.
  const double plots = kNotationWidth + kStrainPlotWidth + kBlockWidth + kArrowRoom;
  return {plots * kLeastDrawingScale + 2 * kPanelGap + 30.0 * labelPixelSize,
          kNotationHeight * kLeastDrawingScale + captionHeight(labelPixelSize) + 2};
}

double calculationFiguresHeight(const Calculation& calculation, double width, int labelPixelSize) {
  // A page has the height it asks for: only the width bounds the figures.
  const Context context = contextFor(calculation, QRectF(0, 0, width, 1e6), labelPixelSize);
  const std::optional<AnalysisValues>& values = calculation.analysis.values;
  const std::optional<DiagramWords> words =
      values ? std::optional<DiagramWords>(wordsOf(*values, QuantityWriter(calculation.units)))
             : std::nullopt;
  Wrapping wrapping;
  const Budget budget = fittingBudget(context, words ? &*words : nullptr, wrapping);
  const double scale =
      std::clamp((width - budget.fixed) / budget.perScale, kLeastDrawingScale, kMostPageScale);
  return std::ceil(kNotationHeight * scale + captionHeight(labelPixelSize) + 2);
}

}  // namespace tbeam
