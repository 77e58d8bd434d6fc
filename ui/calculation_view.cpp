#include "ui/calculation_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "report/plain_text.h"
#include "report/quantity_text.h"
#include "report/sheet_html.h"
#include "text/number_text.h"
#include "ui/calculation_diagrams.h"
#include "ui/calculation_document.h"
#include "ui/crisp_frame_style.h"
#include "ui/form_palette.h"
#include "ui/program_icon.h"
#include "ui/sheet_text_pane.h"

namespace tbeam {

namespace {

const QString kTitle = QStringLiteral("Calculation");
constexpr int kTitleFieldsPerRow = 2;
constexpr int kWideTitleFieldsPerRow = 4;
constexpr int kWideTitleBlock = 900;  // the view's width from which four fields share a row
constexpr int kNoticeMilliseconds = 10000;
constexpr int kBannerHeight = 26;    // of the out-of-date banner over the figures
constexpr int kHatchWidth = 6;       // of the hatched border around them
const QColor kAmber(255, 214, 102);  // out of date: light enough for black text
const QColor kAmberInk(120, 80, 0);
const QColor kRose(248, 215, 218);  // not solved
const QColor kRoseInk(150, 20, 30);

QString qText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What the diagrams show, read out row by row from the sheet's table beside them.
QString figuresDescription(const Calculation& calculation, const CalculationSheet& sheet) {
  if (!sheet.solved) {
    return QStringLiteral("No diagrams: the section was not solved (") +
           qText(calculation.analysis.reason) + QStringLiteral(").");
  }
  QStringList lines;
  for (const SheetPart& part : sheet.parts) {
    if (!part.figures || !part.table) {
      continue;
    }
    for (const std::vector<std::string>& row : part.table->rows) {
      QStringList cells;
      for (std::size_t i = 1; i < row.size() && i < part.table->header.size(); ++i) {
        if (!row[i].empty()) {
          cells << qText(part.table->header[i]) + QStringLiteral(" ") + qText(row[i]);
        }
      }
      lines << qText(row.front()) + QStringLiteral(": ") + cells.join(QStringLiteral(", "));
    }
  }
  return lines.join(QStringLiteral(". ")) + QStringLiteral(".");
}

// The sheet's outcome as the status gives it: "OK: …", "NOT OK: …", "Not solved: …", with
// the answer of the other rules on a line of its own where it differs.
QString statusOutcome(const CalculationSheet& sheet) {
  QString outcome = qText(sheet.outcome);
  for (const std::string& note : sheet.summaryNotes) {
    outcome += QStringLiteral("\nNote: ") + qText(note);
  }
  return outcome;
}

// --- The choices

QString momentUnitName(UnitSystem units) {
  return qText(std::string(unitSymbol(Quantity::Moment, units)));
}

// The rules' names in the profile box, the code's in the edition of the units.
QString rulesName(RulesChoice rules, UnitSystem units) {
  if (rules == RulesChoice::Program) {
    return QStringLiteral("The program's rules");
  }
  return units == UnitSystem::Si ? QStringLiteral("ACI 318-19, SI")
                                 : QStringLiteral("ACI 318-19, inch-pound");
}

// The shortest text that reads back as value.
QString shortestText(double value) {
  std::array<char, kNumberTextCapacity> text{};
  return QString::fromLatin1(text.data(), writeNumber(text.data(), value) - text.data());
}

// Mu as its box shows it in the view's units: as typed where they are the ones it was typed
// in, else converted as the sheet writes it. The box keeps the typed moment until it is
// edited, so a rounding never reaches the check.
QString momentBoxText(const std::optional<MomentEntry>& Mu, UnitSystem units) {
  if (!Mu) {
    return {};
  }
  const Unit shown = defaultUnit(units, Quantity::Moment);
  if (Mu->unit == shown) {
    return shortestText(Mu->value);
  }
  return qText(QuantityWriter(units).inputNumber(toSi(Mu->value, Mu->unit), Quantity::Moment));
}

// What a Mu box holds: no moment (empty), a moment in the view's unit, or text that is not
// one, with why.
struct MomentReading {
  std::optional<double> value;
  QString problem;  // empty when the text reads
};

MomentReading readMomentText(const QString& text) {
  const std::string typed = text.trimmed().toStdString();
  if (typed.empty()) {
    return {};
  }
  const NumberRead read = readNumber(typed);
  if (read.problem != NumberProblem::None) {
    return {std::nullopt, QString::fromLatin1(numberProblemText(read.problem))};
  }
  if (read.value < 0) {
    return {std::nullopt,
            QStringLiteral("must not be negative: give the sagging moment as a positive number")};
  }
  return {read.value, {}};
}

// Where the last sheet went in this run of the program.
QString& lastFolder() {
  static QString folder;
  return folder;
}

QString startFolder(const std::filesystem::path& defaultsFile) {
  if (!lastFolder().isEmpty() && QDir(lastFolder()).exists()) {
    return lastFolder();
  }
  const QString defaultsFolder =
      QFileInfo(QString::fromStdString(defaultsFile.string())).absolutePath();
  if (!defaultsFile.empty() && QDir(defaultsFolder).exists()) {
    return defaultsFolder;
  }
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(documents).exists() ? documents : QDir::homePath();
}

// The text with a no-break space before each unit and a no-break hyphen in it, so that a
// wrapped line never parts "190.26 kN-m".
QString withUnitsKept(const QString& text) {
  QStringList words = text.split(QLatin1Char(' '));
  QString kept = words.value(0);
  for (qsizetype i = 1; i < words.size(); ++i) {
    const std::string word = words[i].toStdString();
    const bool stays = keepsWithWordBefore(words[i - 1].toStdString(), word);
    if (isUnitWord(word)) {
      words[i].replace(QLatin1Char('-'), QChar(0x2011));
    }
    kept += stays && !words[i - 1].isEmpty() ? QChar(QChar::Nbsp) : QLatin1Char(' ');
    kept += words[i];
  }
  return kept;
}

// A warning sign: a triangle with an exclamation mark, in ink on ground.
void drawWarningSign(QPainter& painter, const QRectF& box, const QColor& ink,
                     const QColor& ground) {
  QPainterPath triangle;
  triangle.moveTo(box.center().x(), box.top());
  triangle.lineTo(box.right(), box.bottom());
  triangle.lineTo(box.left(), box.bottom());
  triangle.closeSubpath();
  painter.fillPath(triangle, ink);
  const double unit = box.height() / 8;
  const QRectF bar(box.center().x() - unit / 2, box.top() + 2.5 * unit, unit, 3 * unit);
  painter.fillRect(bar, ground);
  painter.fillRect(QRectF(bar.left(), box.bottom() - 1.6 * unit, unit, unit), ground);
}

// A border of black and amber stripes: out of date, in colour and in black and white.
void drawHatchedBorder(QPainter& painter, const QRect& area) {
  painter.save();
  QPainterPath ring;
  ring.addRect(area);
  ring.addRect(area.adjusted(kHatchWidth, kHatchWidth, -kHatchWidth, -kHatchWidth));
  painter.setClipPath(ring);
  painter.fillRect(area, kAmber);
  painter.setPen(QPen(Qt::black, 3));
  for (int x = area.left() - area.height(); x < area.right(); x += 12) {
    painter.drawLine(x, area.bottom(), x + area.height(), area.top());
  }
  painter.restore();
}

void drawOutOfDateBanner(QPainter& painter, const QRect& band) {
  painter.fillRect(band, kAmber);
  painter.setPen(Qt::black);
  painter.drawLine(band.bottomLeft(), band.bottomRight());
  const QRectF sign(band.left() + 8, band.top() + 4, band.height() - 8, band.height() - 8);
  drawWarningSign(painter, sign, Qt::black, kAmber);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  const QRect place = band.adjusted(int(sign.right()) + 8, 0, -8, 0);
  const QString text = painter.fontMetrics().elidedText(
      QStringLiteral("OUT OF DATE: the inputs have changed; Recompute (Ctrl+R) updates these"),
      Qt::ElideRight, place.width());
  painter.drawText(place, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
}

// A button whose accessible name is its visible text, the access key's & left out.
QPushButton* button(QWidget* parent, QHBoxLayout* layout, const char* name, const QString& caption,
                    const QString& description) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAccessibleDescription(description);
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

struct TitleField {
  const char* name;
  const char* label;
  std::string TitleBlock::*field;
  const char* placeholder;
};

// In the grid's order, two to a row.
constexpr std::array<TitleField, 8> kTitleFields = {{
    {"titleProject", "Project", &TitleBlock::project, ""},
    {"titleJobNumber", "Job number", &TitleBlock::jobNumber, ""},
    {"titleMember", "Member", &TitleBlock::member, "beam mark, e.g. B-14"},
    {"titleRevision", "Revision", &TitleBlock::revision, ""},
    {"titleMadeBy", "Made by", &TitleBlock::madeBy, ""},
    {"titleMadeDate", "Made on", &TitleBlock::madeDate, "YYYY-MM-DD"},
    {"titleCheckedBy", "Checked by", &TitleBlock::checkedBy, ""},
    {"titleCheckedDate", "Checked on", &TitleBlock::checkedDate, "YYYY-MM-DD"},
}};

QString titleSummaryOf(const TitleBlock& title) {
  QStringList parts;
  for (const TitleField& field : kTitleFields) {
    const QString value = qText(title.*field.field).trimmed();
    if (!value.isEmpty()) {
      parts << QLatin1String(field.label) + QStringLiteral(" ") + value;
    }
  }
  return parts.isEmpty() ? QStringLiteral("not filled in") : parts.join(QStringLiteral(" · "));
}

}  // namespace

// --- The figures

CalculationFigures::CalculationFigures(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Section drawing, strain diagram and force diagram"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setCalculation(calculation_, calculationSheet(calculation_));
}

void CalculationFigures::setCalculation(const Calculation& calculation,
                                        const CalculationSheet& sheet) {
  calculation_ = calculation;
  description_ = figuresDescription(calculation_, sheet);
  describe();
  update();
}

void CalculationFigures::setStale(bool stale) {
  if (stale != stale_) {
    stale_ = stale;
    describe();
    update();
  }
}

void CalculationFigures::describe() {
  setAccessibleDescription(stale_ ? QStringLiteral("Out of date: the window's inputs have "
                                                   "changed since these figures. ") +
                                        description_
                                  : description_);
}

QSize CalculationFigures::sizeHint() const {
  return calculationFiguresSize().toSize();
}

QSize CalculationFigures::minimumSizeHint() const {
  return calculationFiguresMinimumSize(screenLabelPixelSize()).toSize();
}

void CalculationFigures::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // A sheet of paper, light in every theme, as the drawing is black on white.
  painter.fillRect(rect(), Qt::white);
  QRect place = rect().adjusted(4, 4, -4, -4);
  if (stale_) {
    // Around the figures, never over them.
    drawHatchedBorder(painter, rect());
    const QRect inside = rect().adjusted(kHatchWidth, kHatchWidth, -kHatchWidth, -kHatchWidth);
    drawOutOfDateBanner(painter, QRect(inside.topLeft(), QSize(inside.width(), kBannerHeight)));
    place = inside.adjusted(4, kBannerHeight + 4, -4, -4);
  }
  painter.save();
  drawCalculationFigures(painter, QRectF(place), calculation_);
  painter.restore();
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = Qt::white;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

// --- The status

CalculationStatus::CalculationStatus(QWidget* parent) : QFrame(parent) {
  icon_ = new QLabel(this);
  icon_->hide();
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("calculationStatus"));
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  // Its text is its accessible name, so a screen reader reads the status itself.
  text_->setAccessibleDescription(QStringLiteral("status of the calculation"));
  text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  text_->setFocusPolicy(Qt::StrongFocus);  // after the flags, which set their own
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(icon_, 0, Qt::AlignTop);
  layout->addWidget(text_, 1);
}

void CalculationStatus::setStatus(Kind kind, const QString& text) {
  kind_ = kind;
  // Shown with its units kept on the line of their numbers; heard as written.
  text_->setAccessibleName(text);
  text_->setText(withUnitsKept(text));
  QFont font = text_->font();
  font.setBold(kind != Kind::Current);
  text_->setFont(font);
  QPalette colours;  // the view's own, until a state of note sets its own
  setAutoFillBackground(kind != Kind::Current);
  if (kind != Kind::Current) {
    colours = palette();
    colours.setColor(QPalette::Window, kind == Kind::OutOfDate ? kAmber : kRose);
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::Text, Qt::black);
  }
  setPalette(kind == Kind::Current ? QPalette() : colours);
  const int side = fontMetrics().height();
  const QStyle::StandardPixmap sign =
      kind == Kind::OutOfDate ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxCritical;
  icon_->setPixmap(style()->standardIcon(sign).pixmap(QSize(side, side), devicePixelRatioF()));
  icon_->setVisible(kind != Kind::Current);
  update();
}

void CalculationStatus::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QColor ink = kind_ == Kind::Current     ? palette().color(QPalette::Mid)
                     : kind_ == Kind::OutOfDate ? kAmberInk
                                                : kRoseInk;
  drawCrispBox(painter, rect(), kind_ == Kind::Current ? 1 : 2, ink);
}

// --- The view

namespace {

// A screen reader is told it is a window (a frame), not a piece of one.
QAccessibleInterface* viewAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("tbeam::CalculationView") && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

CalculationView::CalculationView(std::filesystem::path defaultsFile, QWidget* parent)
    : QWidget(parent, Qt::Window), defaultsFile_(std::move(defaultsFile)) {
  static const bool accessible = [] {
    QAccessible::installFactory(viewAccessible);
    return true;
  }();
  static_cast<void>(accessible);
  setObjectName(QStringLiteral("CalculationView"));
  setWindowIcon(programIcon());
  createControls();
  setTabOrders();
  connectSignals();
  setCalculation(calculation_);
  resize(1000, 820);
}

void CalculationView::createControls() {
  figures_ = new CalculationFigures(this);
  figures_->setObjectName(QStringLiteral("calculationFigures"));

  text_ = new SheetTextPane(this);
  text_->setObjectName(QStringLiteral("calculationText"));
  text_->setAccessibleName(QStringLiteral("Calculation: inputs, assumptions, steps and results"));
  text_->document()->setDefaultStyleSheet(
      QStringLiteral("h1 { font-size: x-large; } h2 { font-size: large; margin-top: 12px; } "
                     "h3 { margin-top: 8px; margin-bottom: 2px; } p { margin-top: 2px; }"));

  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName(QStringLiteral("calculationSplitter"));
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(figures_);
  splitter_->addWidget(text_);
  splitter_->setStretchFactor(0, 2);
  splitter_->setStretchFactor(1, 3);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(createStatusRow());
  layout->addWidget(createChoicesRow());
  layout->addWidget(createTitleBlock());
  layout->addWidget(splitter_, 1);
  layout->addWidget(createButtons());
  text_->setFocus();
}

QWidget* CalculationView::createStatusRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  status_ = new CalculationStatus(row);
  status_->setObjectName(QStringLiteral("calculationStatusFrame"));
  layout->addWidget(status_, 1);
  recomputeButton_ = button(row, layout, "recomputeButton", QStringLiteral("&Recompute"),
                            QStringLiteral("Runs the window's computation on the inputs in its "
                                           "boxes, whether RUN is shown or not"));
  recomputeButton_->setToolTip(
      QStringLiteral("Compute the inputs in the window's boxes, and save them (Ctrl+R)"));
  layout->setAlignment(recomputeButton_, Qt::AlignTop);
  return row;
}

// Units, rules and Mu in one row, each named by its label, with an access key.
QWidget* CalculationView::createChoicesRow() {
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("choicesRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto labelled = [&](const QString& text, QWidget* control) {
    auto* label = new QLabel(text, row);
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    return label;
  };
  unitsBox_ = new QComboBox(row);
  unitsBox_->setObjectName(QStringLiteral("unitsChoice"));
  for (const UnitSystem units : {UnitSystem::Si, UnitSystem::UsCustomary}) {
    unitsBox_->addItem(qText(std::string(unitSystemText(units))), static_cast<int>(units));
  }
  unitsBox_->setAccessibleName(QStringLiteral("Units"));
  unitsBox_->setAccessibleDescription(QStringLiteral(
      "the units of the sheet, its figures, the PDF and the copy; the window's boxes stay in SI"));
  labelled(QStringLiteral("&Units"), unitsBox_);
  layout->addSpacing(12);
  profileBox_ = new QComboBox(row);
  profileBox_->setObjectName(QStringLiteral("profileChoice"));
  profileBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // its names follow the units
  for (const RulesChoice rules : {RulesChoice::Program, RulesChoice::Code}) {
    profileBox_->addItem(rulesName(rules, UnitSystem::Si), static_cast<int>(rules));
  }
  profileBox_->setAccessibleName(QStringLiteral("Profile"));
  profileBox_->setAccessibleDescription(
      QStringLiteral("the rules the section is solved by: the program's, as in the window, or "
                     "those of ACI 318-19 in the edition of the units, inch-pound with US units"));
  profileBox_->setToolTip(QStringLiteral(
      "The program's rules give the window's result. ACI 318-19 takes \u03B21 from its Table "
      "22.2.2.4.3; with US customary units in its inch-pound edition (psi, Es = 29000 ksi)."));
  labelled(QStringLiteral("Pro&file"), profileBox_);
  layout->addSpacing(12);
  muBox_ = new QLineEdit(row);
  muBox_->setObjectName(QStringLiteral("muBox"));
  muBox_->setPlaceholderText(QStringLiteral("none: no check"));
  // Room for a moment converted to a dozen digits, the box no wider than a narrow view allows.
  muBox_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000.00000000")));
  muLabel_ = labelled(QString(), muBox_);
  layout->addStretch(1);
  showChoices();
  return row;
}

QWidget* CalculationView::createTitleBlock() {
  auto* block = new QWidget(this);
  auto* layout = new QVBoxLayout(block);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* head = new QHBoxLayout;
  titleToggle_ = new QToolButton(block);
  titleToggle_->setObjectName(QStringLiteral("titleBlockToggle"));
  titleToggle_->setText(QStringLiteral("Title block"));
  titleToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  titleToggle_->setCheckable(true);
  titleToggle_->setAutoRaise(true);
  titleToggle_->setAccessibleDescription(
      QStringLiteral("shows or hides the fields that the sheet is filed and signed under"));
  titleSummary_ = new QLabel(block);
  titleSummary_->setObjectName(QStringLiteral("titleBlockSummary"));
  titleSummary_->setTextFormat(Qt::PlainText);
  head->addWidget(titleToggle_);
  head->addWidget(titleSummary_, 1);
  layout->addLayout(head);

  titleFields_ = new QWidget(block);
  auto* grid = new QGridLayout(titleFields_);
  grid->setContentsMargins(8, 0, 0, 4);
  grid->setVerticalSpacing(3);
  for (std::size_t i = 0; i < kTitleFields.size(); ++i) {
    const TitleField& field = kTitleFields[i];
    auto* label = new QLabel(QString::fromLatin1(field.label), titleFields_);
    auto* edit = new QLineEdit(titleFields_);
    edit->setObjectName(QString::fromLatin1(field.name));
    edit->setPlaceholderText(QString::fromLatin1(field.placeholder));
    label->setBuddy(edit);
    edit->setAccessibleName(label->text());
    titleLabels_[i] = label;
    titleEdits_[i] = edit;
  }
  layOutTitleFields(kTitleFieldsPerRow);
  layout->addWidget(titleFields_);
  setTitleBlockShown(true);
  return block;
}

QWidget* CalculationView::createButtons() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  copyButton_ = button(row, layout, "copyButton", QStringLiteral("&Copy"),
                       QStringLiteral("the whole calculation as text, for pasting elsewhere"));
  saveButton_ = button(row, layout, "saveButton", QStringLiteral("&Save as PDF…"),
                       QStringLiteral("an A4 PDF of the calculation sheet"));
  printButton_ = button(row, layout, "printButton", QStringLiteral("&Print…"),
                        QStringLiteral("prints the calculation sheet"));
  previewButton_ = button(row, layout, "previewButton", QStringLiteral("Print pre&view…"),
                          QStringLiteral("shows the pages as they will be printed"));
  notice_ = new QLabel(row);
  notice_->setObjectName(QStringLiteral("calculationNotice"));
  notice_->setTextFormat(Qt::PlainText);
  notice_->setAccessibleDescription(QStringLiteral("what was last done with the sheet"));
  notice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->addWidget(notice_, 1);
  closeButton_ = button(row, layout, "closeButton", QStringLiteral("Close"),
                        QStringLiteral("closes the calculation's window"));
  copyButton_->setToolTip(QStringLiteral("The whole calculation as plain text (Ctrl+Shift+C)"));
  saveButton_->setToolTip(QStringLiteral("An A4 PDF of the calculation sheet (Ctrl+S)"));
  printButton_->setToolTip(QStringLiteral("Print the calculation sheet (Ctrl+P)"));
  previewButton_->setToolTip(QStringLiteral("The printed pages, before printing them"));
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  noticeTimer_->setInterval(kNoticeMilliseconds);
  return row;
}

// Two fields to a row, or four where the view is wide enough, in the order of kTitleFields.
void CalculationView::layOutTitleFields(int perRow) {
  auto* grid = static_cast<QGridLayout*>(titleFields_->layout());
  for (std::size_t i = 0; i < kTitleFields.size(); ++i) {
    grid->removeWidget(titleLabels_[i]);
    grid->removeWidget(titleEdits_[i]);
  }
  for (int column = 0; column < 2 * kWideTitleFieldsPerRow; ++column) {
    grid->setColumnStretch(column, 0);
  }
  for (std::size_t i = 0; i < kTitleFields.size(); ++i) {
    const int row = static_cast<int>(i) / perRow;
    const int column = static_cast<int>(i) % perRow * 2;
    grid->addWidget(titleLabels_[i], row, column);
    grid->addWidget(titleEdits_[i], row, column + 1);
    // Names and people wider than a date or a revision.
    grid->setColumnStretch(column + 1, column % 4 == 0 ? 3 : 2);
  }
  titleFieldsPerRow_ = perRow;
}

void CalculationView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int perRow = width() >= kWideTitleBlock ? kWideTitleFieldsPerRow : kTitleFieldsPerRow;
  if (perRow != titleFieldsPerRow_) {
    layOutTitleFields(perRow);
  }
}

void CalculationView::setTabOrders() {
  QList<QWidget*> order = {status_->label(), recomputeButton_, unitsBox_,
                           profileBox_,      muBox_,           titleToggle_};
  for (QLineEdit* edit : titleEdits_) {
    order << edit;
  }
  order << text_ << figures_ << copyButton_ << saveButton_ << printButton_ << previewButton_
        << closeButton_;
  for (qsizetype i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
}

void CalculationView::connectSignals() {
  connect(recomputeButton_, &QPushButton::clicked, this, &CalculationView::recompute);
  connect(unitsBox_, &QComboBox::activated, this, &CalculationView::unitsOrRulesChosen);
  connect(profileBox_, &QComboBox::activated, this, &CalculationView::unitsOrRulesChosen);
  connect(muBox_, &QLineEdit::textChanged, this, [this] {
    showMomentReading();
    showStatus();
  });
  connect(muBox_, &QLineEdit::returnPressed, this, &CalculationView::applyTypedMoment);
  connect(copyButton_, &QPushButton::clicked, this, &CalculationView::copyToClipboard);
  connect(saveButton_, &QPushButton::clicked, this, &CalculationView::saveAsPdf);
  connect(printButton_, &QPushButton::clicked, this, &CalculationView::print);
  connect(previewButton_, &QPushButton::clicked, this, &CalculationView::printPreview);
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(noticeTimer_, &QTimer::timeout, notice_, &QLabel::clear);
  connect(titleToggle_, &QToolButton::toggled, this, &CalculationView::setTitleBlockShown);
  for (QLineEdit* edit : titleEdits_) {
    connect(edit, &QLineEdit::textEdited, this, [this] {
      calculation_.title = titleBlock();
      showTitleSummary();
      Q_EMIT titleBlockEdited(calculation_.title);
    });
    connect(edit, &QLineEdit::editingFinished, this, &CalculationView::titleBlockEditingFinished);
  }
  const auto shortcut = [this](const QKeySequence& keys, auto slot) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &CalculationView::recompute);
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &CalculationView::copyToClipboard);
  shortcut(QKeySequence::Save, &CalculationView::saveAsPdf);
  shortcut(QKeySequence::Print, &CalculationView::print);
  shortcut(QKeySequence(Qt::Key_Escape), &QWidget::close);
}

void CalculationView::setCalculation(const Calculation& calculation) {
  calculation_ = calculation;
  calculation_.title = titleBlock();
  stale_ = false;
  changes_.clear();
  // Built once a result: an edit that makes the result out of date changes only the status.
  const CalculationSheet sheet = calculationSheet(calculation_);
  outcome_ = statusOutcome(sheet);
  figures_->setCalculation(calculation_, sheet);
  figures_->setStale(false);
  // Keep the reader's place in the text when a new result comes in.
  QScrollBar* bar = text_->verticalScrollBar();
  const int place = bar->value();
  text_->setSheetHtml(qText(sheetHtml(sheet)));
  bar->setValue(place);
  const bool solved = calculation_.analysis.values.has_value();
  const bool computed = solved || calculation_.analysis.reason != kReasonNotComputed;
  for (QPushButton* b : {copyButton_, saveButton_, printButton_, previewButton_}) {
    b->setEnabled(computed);
  }
  showStatus();
}

void CalculationView::setStale(bool stale, const QString& changes) {
  if (stale != stale_ || changes != changes_) {
    stale_ = stale;
    changes_ = stale ? changes : QString();
    showStatus();
  }
}

QString CalculationView::changes() const {
  QStringList all;
  if (stale_ && !changes_.isEmpty()) {
    all << changes_;
  }
  if (isMomentTyped()) {
    const auto shown = [](const QString& text) {
      return text.trimmed().isEmpty() ? QStringLiteral("none") : text.trimmed();
    };
    all << QStringLiteral("Mu %1 → %2 %3")
               .arg(shown(appliedMuText_), shown(muBox_->text()), momentUnitName(choices_.units));
  }
  return all.join(QStringLiteral(", "));
}

void CalculationView::showStatus() {
  const bool solved = calculation_.result.status == SolveStatus::Solved;
  using Kind = CalculationStatus::Kind;
  figures_->setStale(isStale());
  if (isStale()) {
    const QString changed = changes();
    const QString how = changed.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(changed);
    status_->setStatus(
        Kind::OutOfDate,
        QStringLiteral("Out of date: the inputs in the window have changed since this "
                       "calculation%1. Recompute (Ctrl+R) brings it up to date. Shown: the "
                       "last computation, ")
                .arg(how) +
            outcome_);
  } else {
    status_->setStatus(solved || calculation_.analysis.reason == kReasonNotComputed
                           ? Kind::Current
                           : Kind::NotSolved,
                       outcome_);
  }
  setWindowTitle(isStale() ? kTitle + QStringLiteral(" (out of date) - tbeam")
                           : kTitle + QStringLiteral(" - tbeam"));
}

void CalculationView::setTitleBlock(const TitleBlock& title) {
  for (std::size_t i = 0; i < kTitleFields.size(); ++i) {
    titleEdits_[i]->setText(qText(title.*kTitleFields[i].field));
  }
  calculation_.title = titleBlock();
  showTitleSummary();
}

TitleBlock CalculationView::titleBlock() const {
  TitleBlock title;
  for (std::size_t i = 0; i < kTitleFields.size(); ++i) {
    title.*kTitleFields[i].field = titleEdits_[i]->text().toStdString();
  }
  return title;
}

void CalculationView::setTitleBlockShown(bool shown) {
  titleFields_->setVisible(shown);
  titleToggle_->setChecked(shown);
  titleToggle_->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
  showTitleSummary();
}

bool CalculationView::isTitleBlockShown() const {
  return titleToggle_->isChecked();
}

void CalculationView::showTitleSummary() {
  // What the hidden fields hold, in one line beside the toggle.
  titleSummary_->setText(isTitleBlockShown() ? QString() : titleSummaryOf(titleBlock()));
}

QList<int> CalculationView::paneSizes() const {
  return splitter_->sizes();
}

void CalculationView::setPaneSizes(const QList<int>& sizes) {
  if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0) {
    splitter_->setSizes(sizes);
  }
}

void CalculationView::showNotice(const QString& text) {
  notice_->setText(text);
  notice_->setToolTip(text);
  noticeTimer_->start();
}

SheetStamp CalculationView::stamp() const {
  return sheetStampFor(isStale(), changes());
}

void CalculationView::recompute() {
  applyTypedMoment();
  Q_EMIT recomputeRequested();
}

void CalculationView::setChoices(const SheetChoices& choices) {
  choices_ = choices;
  muBox_->setText(momentBoxText(choices.Mu, choices.units));
  appliedMuText_ = muBox_->text();
  showChoices();
  showMomentReading();
  showStatus();
}

bool CalculationView::isMomentTyped() const {
  return muBox_->text().trimmed() != appliedMuText_.trimmed();
}

bool CalculationView::takeTypedMoment() {
  if (!isMomentTyped()) {
    return false;
  }
  const MomentReading read = readMomentText(muBox_->text());
  choices_.Mu.reset();
  if (read.value) {
    choices_.Mu = MomentEntry{*read.value, defaultUnit(choices_.units, Quantity::Moment)};
  }
  appliedMuText_ = muBox_->text();
  return true;
}

void CalculationView::applyTypedMoment() {
  if (takeTypedMoment()) {
    showStatus();
    Q_EMIT choicesEdited(choices_);
  }
}

// A Mu typed goes with the units it was typed in; then the box shows it in the new ones.
void CalculationView::unitsOrRulesChosen() {
  const bool typed = takeTypedMoment();
  SheetChoices next = choices_;
  next.units = static_cast<UnitSystem>(unitsBox_->currentData().toInt());
  next.rules = static_cast<RulesChoice>(profileBox_->currentData().toInt());
  if (!typed && next == choices_) {
    return;
  }
  setChoices(next);
  Q_EMIT choicesEdited(choices_);
}

// The boxes as the choices are, and the names that follow the units.
void CalculationView::showChoices() {
  unitsBox_->setCurrentIndex(unitsBox_->findData(static_cast<int>(choices_.units)));
  for (int i = 0; i < profileBox_->count(); ++i) {
    profileBox_->setItemText(
        i, rulesName(static_cast<RulesChoice>(profileBox_->itemData(i).toInt()), choices_.units));
  }
  profileBox_->setCurrentIndex(profileBox_->findData(static_cast<int>(choices_.rules)));
  const QString unit = momentUnitName(choices_.units);
  muLabel_->setText(QStringLiteral("&Mu (%1)").arg(unit));
  muBox_->setAccessibleName(QStringLiteral("Mu (%1)").arg(unit));
}

// Text that is no moment tints the box, and its tooltip and description say why.
void CalculationView::showMomentReading() {
  const MomentReading read = readMomentText(muBox_->text());
  const bool misread = !read.problem.isEmpty();
  QPalette tint;
  if (misread) {
    // A pale ground, with dark ink in a dark theme too.
    tint.setColor(QPalette::Base, misreadingTint());
    tint.setColor(QPalette::Text, Qt::black);
  }
  muBox_->setPalette(tint);
  const QString about = QStringLiteral(
      "the factored sagging moment, flange in compression, checked against "
      "\u03C6Mn; empty for no check; Return applies it");
  const QString why =
      misread ? QStringLiteral("Mu %1: the section is checked against no moment").arg(read.problem)
              : QString();
  muBox_->setToolTip(misread ? why : QString());
  muBox_->setAccessibleDescription(misread ? about + QStringLiteral("; ") + why : about);
}

void CalculationView::copyToClipboard() {
  copyCalculation(calculation_, stamp());
  showNotice(isStale() ? QStringLiteral("Copied the sheet, marked out of date.")
                       : QStringLiteral("Copied the calculation sheet."));
}

void CalculationView::saveAsPdf() {
  const QString file = saveCalculationSheet(this, calculation_, stamp(), defaultsFile_);
  if (!file.isEmpty()) {
    showNotice(QStringLiteral("Saved %1%2.")
                   .arg(QDir::toNativeSeparators(file),
                        isStale() ? QStringLiteral(", marked out of date") : QString()));
  }
}

void CalculationView::print() {
  if (printCalculationSheet(this, calculation_, stamp())) {
    showNotice(QStringLiteral("Sent to the printer."));
  }
}

void CalculationView::printPreview() {
  if (previewCalculationSheet(this, calculation_, stamp())) {
    showNotice(QStringLiteral("Sent to the printer."));
  }
}

void CalculationView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  Q_EMIT hidden();
}

// --- What the window's menu and the view share

SheetStamp sheetStampFor(bool stale, const QString& changes) {
  SheetStamp stamp = sheetStampNow();
  if (stale) {
    const QString how = changes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(changes);
    stamp.notes.push_back(
        QStringLiteral("OUT OF DATE: the inputs in the window had changed since this "
                       "calculation%1; it is the calculation of the inputs below.")
            .arg(how)
            .toStdString());
  }
  return stamp;
}

QString sheetFileName(const Calculation& calculation) {
  QString name = qText(calculation.title.member).simplified();
  // No folders, no characters other systems refuse, nothing hidden.
  for (QChar& c : name) {
    if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c)) {
      c = QLatin1Char('-');
    }
  }
  while (name.startsWith(QLatin1Char('.'))) {
    name.remove(0, 1);
  }
  name = name.left(100).trimmed();
  if (name.isEmpty()) {
    name =
        QStringLiteral("T-beam %1x%2")
            .arg(qText(inputText(calculation.section.bf)), qText(inputText(calculation.section.d)));
  }
  return name + QStringLiteral(".pdf");
}

void copyCalculation(const Calculation& calculation, const SheetStamp& stamp) {
  const CalculationSheet sheet = calculationSheet(calculation);
  auto* data = new QMimeData;
  data->setText(qText(sheetPlainText(sheet, stamp, kCopyWidth)));
  data->setHtml(qText(sheetHtml(sheet, &stamp)));
  QGuiApplication::clipboard()->setMimeData(data);
}

QString saveCalculationSheet(QWidget* parent, const Calculation& calculation,
                             const SheetStamp& stamp, const std::filesystem::path& defaultsFile) {
  QFileDialog dialog(parent, QStringLiteral("Save calculation sheet as PDF"),
                     startFolder(defaultsFile), QStringLiteral("PDF files (*.pdf)"));
  dialog.setObjectName(QStringLiteral("saveSheetDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  dialog.selectFile(sheetFileName(calculation));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  const QString file = dialog.selectedFiles().constFirst();
  const SheetSaveResult saved = writeSheetPdf(file, calculation, stamp, defaultsFile);
  if (!saved.ok) {
    QMessageBox::warning(parent, QStringLiteral("Calculation sheet not saved"),
                         QStringLiteral("The calculation sheet was not saved to %1: %2.")
                             .arg(QDir::toNativeSeparators(file), saved.message));
    return {};
  }
  lastFolder() = QFileInfo(file).absolutePath();
  return file;
}

void setUpSheetPrinter(QPrinter& printer, const Calculation& calculation) {
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageMargins(QMarginsF(18, 15, 18, 12), QPageLayout::Millimeter);
  QString name = sheetFileName(calculation);
  name.chop(4);  // ".pdf"
  printer.setDocName(name);
}

bool printCalculationSheet(QWidget* parent, const Calculation& calculation,
                           const SheetStamp& stamp) {
  QPrinter printer(QPrinter::HighResolution);
  setUpSheetPrinter(printer, calculation);
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  if (!paintSheet(printer, calculation, stamp)) {
    QMessageBox::warning(parent, QStringLiteral("Calculation sheet not printed"),
                         QStringLiteral("The calculation sheet could not be printed."));
    return false;
  }
  return true;
}

bool previewCalculationSheet(QWidget* parent, const Calculation& calculation,
                             const SheetStamp& stamp) {
  QPrinter printer(QPrinter::HighResolution);
  setUpSheetPrinter(printer, calculation);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("sheetPreviewDialog"));
  dialog.setWindowTitle(QStringLiteral("Print preview - tbeam"));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* device) { paintSheet(*device, calculation, stamp); });
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tbeam
