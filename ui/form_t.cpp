#include "ui/form_t.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>
#include <memory>

#include "defaults/defaults_file.h"
#include "text/box_text.h"
#include "ui/bar_entry_dialog.h"
#include "ui/calculation_actions.h"
#include "ui/crisp_frame_style.h"
#include "ui/form_palette.h"
#include "ui/notation_drawing.h"
#include "ui/program_icon.h"
#include "ui/reading_mark.h"
#include "ui/return_presses_button.h"
#include "ui/selectable_on_press.h"

namespace tbeam {

namespace {

const QString kCaption = QStringLiteral("T beam with double rebar (numerical programming)");

// The layout is given in twips, 1/1440 inch; 15 twips make a logical pixel.
constexpr int kTwipsPerPixel = 15;

struct Twips {
  int left, top, width, height;
};

QRect toPixels(const Twips& place) {
  return {place.left / kTwipsPerPixel, place.top / kTwipsPerPixel, place.width / kTwipsPerPixel,
          place.height / kTwipsPerPixel};
}

constexpr Twips kFrame1Place{5460, 105, 2700, 3075};
constexpr Twips kFrame2Place{5460, 3255, 2700, 1065};
constexpr Twips kFrame3Place{5460, 4410, 2700, 1275};
constexpr Twips kLabel10Place{210, 315, 2325, 540};
constexpr Twips kLabel11Place{210, 945, 2325, 225};
constexpr Twips kCommand1Place{5460, 5775, 2745, 330};

// Stands in for "Arial Black" where it is missing: the heaviest sans-serif face.
QFont resultFont() {
  QFont font;
  font.setPointSizeF(14.25);
  font.setWeight(QFont::Bold);
  const QString wanted = QStringLiteral("Arial Black");
  const QStringList families = QFontDatabase::families();
  if (families.contains(wanted)) {
    font.setFamily(wanted);
    return font;
  }
  int heaviest = -1;
  for (const QString& family : families) {
    if (!family.contains(QLatin1String("Sans"), Qt::CaseInsensitive) ||
        family.contains(QLatin1String("Mono"), Qt::CaseInsensitive)) {
      continue;
    }
    for (const QString& style : QFontDatabase::styles(family)) {
      const int weight = QFontDatabase::weight(family, style);
      if (weight > heaviest && !QFontDatabase::italic(family, style)) {
        heaviest = weight;
        font.setFamily(family);
      }
    }
  }
  font.setWeight(static_cast<QFont::Weight>(std::max<int>(heaviest, QFont::Bold)));
  return font;
}

QString qText(const std::string& text) {
  return QString::fromStdString(text);
}

// How long the caption says that a sheet was saved or copied.
constexpr int kConfirmationMilliseconds = 6000;

// Where a tooltip of size tip stands clear of area (the result's frame), on the screen: below
// it, else right of the window, else left of it, else above the area.
QPoint clearOf(const QRect& area, const QRect& window, QSize tip, const QRect& screen) {
  constexpr int kGap = 4;
  const QRect below(area.left(), area.bottom() + 1 + kGap, tip.width(), tip.height());
  const QRect right(window.right() + 1 + kGap, area.top(), tip.width(), tip.height());
  const QRect left(window.left() - kGap - tip.width(), area.top(), tip.width(), tip.height());
  for (QRect place : {below, right, left}) {
    place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() + 1 - tip.width()));
    if (screen.contains(place) && !place.intersects(area)) {
      return place.topLeft();
    }
  }
  return {std::clamp(area.left(), screen.left(), screen.right() + 1 - tip.width()),
          std::max(screen.top(), area.top() - kGap - tip.height())};
}

}  // namespace

struct formT::InputRow {
  QLabel* formT::*label;
  QLineEdit* formT::*box;
  QGroupBox* formT::*frame;
  const char* caption;
  const char* meaning;  // for screen readers: what the symbol stands for
  Twips labelPlace;     // relative to the frame
  Twips boxPlace;
  double SectionRecord::*field;
};

// One row a box, in the order of the record's inputs; row i holds Label<i+1> and Text<i+1>.
const std::array<formT::InputRow, kInputCount>& formT::inputRows() {
  // clang-format off
  static const std::array<InputRow, kInputCount> rows = {{
      {&formT::Label1, &formT::Text1, &formT::Frame1, "bf (mm)",   "flange width",                         {540, 345, 735, 285},  {1200, 315, 1335, 285},  &SectionRecord::bf},
      {&formT::Label2, &formT::Text2, &formT::Frame1, "hf (mm)",   "flange thickness",                     {525, 735, 645, 285},  {1200, 690, 1335, 285},  &SectionRecord::hf},
      {&formT::Label3, &formT::Text3, &formT::Frame1, "bw (mm)",   "web width",                            {420, 1065, 645, 285}, {1200, 1065, 1335, 285}, &SectionRecord::bw},
      {&formT::Label4, &formT::Text4, &formT::Frame1, "d' (mm)",   "depth of the compression steel",       {525, 1440, 735, 285}, {1200, 1440, 1335, 285}, &SectionRecord::dPrime},
      {&formT::Label5, &formT::Text5, &formT::Frame1, "A's (mm2)", "area of the compression steel",        {420, 1785, 855, 285}, {1200, 1815, 1335, 285}, &SectionRecord::AsPrime},
      {&formT::Label6, &formT::Text6, &formT::Frame1, "d (mm)",    "effective depth of the tension steel", {525, 2205, 645, 285}, {1200, 2190, 1335, 285}, &SectionRecord::d},
      {&formT::Label7, &formT::Text7, &formT::Frame1, "As (mm2)",  "area of the tension steel",            {420, 2625, 750, 285}, {1200, 2565, 1335, 330}, &SectionRecord::As},
      {&formT::Label8, &formT::Text8, &formT::Frame2, "fy (MPa)",  "yield strength of the steel",          {450, 315, 645, 240},  {1200, 270, 1335, 285},  &SectionRecord::fy},
      {&formT::Label9, &formT::Text9, &formT::Frame2, "fc (MPa)",  "compressive strength of the concrete", {450, 630, 600, 195},  {1200, 570, 1335, 285},  &SectionRecord::fc},
  }};
  // clang-format on
  return rows;
}

// The labels have fixed places and sizes, so the font is the largest, up to 8 points,
// at which every caption fits, whatever fonts the system has. Narrow faces first.
QFont formT::windowFont() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"), font.family()});
  font.setStyleHint(QFont::SansSerif);
  for (double size = 8; size >= 6; size -= 0.25) {
    font.setPointSizeF(size);
    const QFontMetrics metrics(font);
    const bool fits = std::all_of(inputRows().begin(), inputRows().end(), [&](const InputRow& row) {
      const int visible = std::min(row.labelPlace.width, row.boxPlace.left - row.labelPlace.left);
      return metrics.horizontalAdvance(QString::fromLatin1(row.caption)) <=
             visible / kTwipsPerPixel;
    });
    if (fits) {
      break;
    }
  }
  return font;
}

formT::formT(std::filesystem::path defaultsFile, QWidget* parent)
    : QWidget(parent), defaultsFile_(std::move(defaultsFile)) {
  setWindowTitle(kCaption);
  setFont(windowFont());
  setWindowIcon(programIcon());
  setClientHeight(kInputChangedHeight);
  createControls();
  createActions();
  setFocusOrder();
  connectSignals();
  applyReadablePalette();
  // Qt tells a change of the desktop's palette to the application, not to its windows.
  QCoreApplication::instance()->installEventFilter(this);
}

void formT::createControls() {
  const auto frame = [this](const char* name, const char* caption, const Twips& place) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(toPixels(place));
    return box;
  };
  Frame1 = frame("Frame1", "Section", kFrame1Place);
  Frame2 = frame("Frame2", "Material", kFrame2Place);
  Frame3 = frame("Frame3", "Momen Nominal (kN-m)", kFrame3Place);
  createInputRows();
  createResultControls();
}

void formT::createInputRows() {
  for (int i = 0; i < kInputCount; ++i) {
    const InputRow& row = inputRows()[i];
    QGroupBox* frame = this->*row.frame;
    auto* label = new QLabel(QString::fromLatin1(row.caption), frame);
    label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    label->setGeometry(toPixels(row.labelPlace));
    // Created after its label, so the box lies above it where they overlap. Its design
    // text is its name.
    const QString boxName = QStringLiteral("Text%1").arg(i + 1);
    auto* box = new QLineEdit(boxName, frame);
    box->setObjectName(boxName);
    box->setGeometry(toPixels(row.boxPlace));
    box->setAccessibleName(label->text());
    box->setAccessibleDescription(QString::fromLatin1(row.meaning));
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    label->setBuddy(box);
    this->*row.label = label;
    this->*row.box = box;
  }
}

void formT::createResultControls() {
  // The result labels can be selected with the mouse but take no focus from Tab; their
  // names are their texts, so a screen reader hears the result and the verdict.
  // Right-clicked, they open the window's menu.
  Label10 = new QLabel(QStringLiteral("Label10"), Frame3);
  Label10->setObjectName(QStringLiteral("Label10"));
  Label10->setGeometry(toPixels(kLabel10Place));
  Label10->setFrameStyle(QFrame::Box | QFrame::Plain);
  Label10->setLineWidth(1);
  Label10->setAlignment(Qt::AlignCenter);
  Label10->setFont(resultFont());
  useCrispFrames(Label10);
  Label10->setAccessibleDescription(QStringLiteral("nominal moment Mn in kN-m"));

  Label11 = new QLabel(QStringLiteral("Kondisi keruntuhan penampang."), Frame3);
  Label11->setObjectName(QStringLiteral("Label11"));
  Label11->setGeometry(toPixels(kLabel11Place));
  Label11->setAccessibleDescription(QStringLiteral("failure condition of the section"));
  for (QLabel* label : {Label10, Label11}) {
    new SelectableOnPress(label);
    label->setContextMenuPolicy(Qt::NoContextMenu);
  }

  Command1 = new QPushButton(QStringLiteral("RUN"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setGeometry(toPixels(kCommand1Place));
  Command1->setAccessibleName(QStringLiteral("RUN"));
  Command1->setAccessibleDescription(QStringLiteral("compute the nominal moment"));
  // Enter in a box must not run a computation; Enter on RUN itself does.
  Command1->setAutoDefault(false);
  Command1->setDefault(false);
  new ReturnPressesButton(Command1);
}

// Every entry of the window's menu is made here, once.
void formT::createActions() {
  copyResultAction_ = new QAction(QStringLiteral("Copy result"), this);
  copyResultAction_->setObjectName(QStringLiteral("copyResult"));
  connect(copyResultAction_, &QAction::triggered, this, &formT::copyResult);
  // The Menu key opens a context menu by itself; Shift+F10 is the other usual key.
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
  connect(menuKey, &QShortcut::activated, this, &formT::openMenuFromKeyboard);
  // Recompute, Show calculation…, Copy calculation, Save calculation sheet as PDF…, with
  // their keys.
  calculation_ = new CalculationActions(this, defaultsFile_);
  connect(calculation_, &CalculationActions::recomputeRequested, this, &formT::runByUser);
  connect(calculation_, &CalculationActions::confirmed, this, &formT::showConfirmation);
  confirmationTimer_ = new QTimer(this);
  confirmationTimer_->setSingleShot(true);
  confirmationTimer_->setInterval(kConfirmationMilliseconds);
  connect(confirmationTimer_, &QTimer::timeout, this, [this] { showConfirmation({}); });
}

void formT::addWindowActions(QMenu& menu) const {
  copyResultAction_->setEnabled(!resultForCopying().isEmpty());
  menu.addAction(copyResultAction_);
}

void formT::setFocusOrder() {
  const std::array<QWidget*, 10> order = {Text1, Text2, Text3, Text8, Text9,
                                          Text4, Text5, Text6, Text7, Command1};
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
  Text1->setFocus();
}

void formT::connectSignals() {
  for (int row = 0; row < kInputCount; ++row) {
    QLineEdit* box = this->*inputRows()[row].box;
    // textChanged, not textEdited: start-up's own writes must count as edits.
    connect(box, &QLineEdit::textChanged, this, [this, row] { Change(row); });
    connect(box, &QLineEdit::customContextMenuRequested, this,
            [this, box](const QPoint& place) { showBoxMenu(box, place); });
  }
  connect(Command1, &QPushButton::clicked, this, &formT::runByUser);
  // The tooltip of the result is placed where it hides neither the result nor the verdict.
  Frame3->installEventFilter(this);
}

// RUN, or Recompute from the calculation view or the menu: the user's own computation, after
// which the defaults file may be replaced even where it could not be read.
void formT::runByUser() {
  mayWriteDefaults_ = true;
  Hitung();
}

// The form paints itself white and black, so a dark desktop palette would put light
// text on it. Then the controls take a light palette of their own.
void formT::applyReadablePalette() {
  setPalette(QPalette());
  if (!controlsAreReadable()) {
    setPalette(lightFormPalette());
  }
}

// Reads the colours each control will paint its text with, against what lies behind it.
bool formT::controlsAreReadable() const {
  const auto readable = [](double contrast) { return contrast >= kReadableContrast; };
  for (const QWidget* widget : findChildren<QWidget*>()) {
    if (widget->window() != this) {
      continue;  // the calculation view and dialogs: windows that keep the desktop's palette
    }
    const QPalette& colours = widget->palette();
    bool ok = true;
    if (qobject_cast<const QLineEdit*>(widget) != nullptr) {
      ok = readable(lowestContrast(colours, QPalette::Text, QPalette::Base)) &&
           readable(lowestContrast(colours, QPalette::Text, misreadingTint()));
    } else if (qobject_cast<const QPushButton*>(widget) != nullptr) {
      ok = readable(lowestContrast(colours, QPalette::ButtonText, QPalette::Button));
    } else {
      // Labels and the frames' captions lie on the form's white ground.
      ok = readable(lowestContrast(colours, QPalette::WindowText, QColor(Qt::white)));
    }
    if (!ok) {
      return false;
    }
  }
  return true;
}

void formT::reportUnusableFolder(const std::string& folder, const std::string& reason) {
  defaultsFileUsable_ = false;
  mayWriteDefaults_ = false;
  setFileNote(unusableFolderNote(folder, reason));
}

void formT::Load() {
  if (loaded_) {
    return;
  }
  loaded_ = true;
  const LoadResult loaded =
      defaultsFileUsable_ ? bacaData(section_, defaultsFile_) : LoadResult{LoadStatus::Missing, {}};
  if (loaded.status != LoadStatus::Loaded) {
    setInputs(section_, kExampleSection);
  }
  if (defaultsFileUsable_) {
    calculation_->loadSheetFields();  // the title block and the view's size, beside the file
  }
  if (loaded.status == LoadStatus::Unreadable || loaded.status == LoadStatus::Malformed) {
    // Keep the user's file for them to mend; only a RUN replaces it.
    mayWriteDefaults_ = false;
    setFileNote(unreadableNote(defaultsFile_.filename().string(), loaded.message));
  }
  for (const InputRow& row : inputRows()) {
    (this->*row.box)->setText(qText(numberToBoxText(section_.*row.field)));
  }
  Hitung();
}

void formT::Change(int row) {
  const InputRow& input = inputRows()[row];
  QLineEdit* box = this->*input.box;
  const double value = boxTextToNumber(box->text().toStdString());
  section_.*input.field = value;
  calculation_->inputsChanged(section_);
  if (resultShown_) {
    updateResultToolTip();  // a zero keeps the result in sight, now out of date
  }
  showReading(*box, value, QString::fromLatin1(input.meaning));
  if (value != 0) {
    ChangeInterface();
  }
}

void formT::Hitung() {
  showResult(solveSection(section_));
  if (mayWriteDefaults_ && defaultsFileUsable_) {
    saveInputs();
  }
}

void formT::showResult(const SolveResult& result) {
  resultShown_ = true;
  // A refused or unsolved section shows no number, only why.
  const bool solved = result.status == SolveStatus::Solved;
  Label10->setText(solved ? qText(tbeam::resultText(section_.Mn)) : QString());
  Label11->setText(qText(solved ? section_.failureCondition : result.reason));
  if (Command1->hasFocus()) {
    passFocusOnFromRun();
  }
  Command1->hide();
  setClientHeight(kResultShownHeight);
  calculation_->resultShown(section_, result);
  updateResultToolTip();
}

// Hiding a focused RUN passes the focus on as Tab does, which selects all the text of
// the box it lands in, so the next keystroke would wipe the user's value. The focus
// goes to the same box, with nothing selected.
void formT::passFocusOnFromRun() {
  QWidget* next = Command1->nextInFocusChain();
  while (next != Command1 &&
         !((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(this) && next->isEnabled())) {
    next = next->nextInFocusChain();
  }
  next->setFocus(Qt::OtherFocusReason);
}

void formT::ChangeInterface() {
  Command1->show();
  setClientHeight(kInputChangedHeight);
  Label10->setText(QString());
  Label11->setText(QString());
  if (resultShown_) {
    resultShown_ = false;
    updateResultToolTip();
  }
}

void formT::saveInputs() {
  const SaveResult saved = saveData(section_, defaultsFile_);
  setFileNote(saved.ok ? savedNote(saved.message)
                       : notSavedNote(defaultsFile_.filename().string(), saved.message));
}

void formT::setClientHeight(int height) {
  setFixedSize(kWidth, height);
  // With unchanged limits the line above does nothing, also when the window system has
  // given the window another size since; so the size is asked for as well.
  resize(kWidth, height);
}

void formT::setFileNote(const CaptionNote& note) {
  fileNote_ = note;
  showCaption();
  updateResultToolTip();
}

// The caption, with a note on the defaults file first when there is one, and a moment's word
// on a sheet saved or copied before that.
void formT::showCaption() {
  const QString caption = captionWith(fileNote_, kCaption);
  setWindowTitle(confirmation_.isEmpty() ? caption
                                         : confirmation_ + QStringLiteral(" \u2014 ") + caption);
}

void formT::showConfirmation(const QString& message) {
  confirmation_ = message.isEmpty() ? QString() : message.left(1).toUpper() + message.mid(1);
  showCaption();
  if (!confirmation_.isEmpty()) {
    confirmationTimer_->start();
  }
}

void formT::updateResultToolTip() {
  Frame3->setToolTip(resultToolTipLines().join(QLatin1Char('\n')));
}

// One line a fact: the last result while it is shown, then what went wrong with the
// defaults file.
QStringList formT::resultToolTipLines() const {
  QStringList lines;
  if (resultShown_ && calculation_->isStale()) {
    lines << QStringLiteral("\u26A0 Out of date: the inputs have changed since this result (%1).")
                 .arg(calculation_->changes())
          << QStringLiteral("Recompute (Ctrl+R) brings it up to date. Until then:");
  }
  if (resultShown_ && calculation_->calculation().result.status == SolveStatus::Solved) {
    lines << QStringLiteral("Mn = %1 kN-m").arg(Label10->text()) << Label11->text();
    lines << calculation_->toolTipLines();
  } else if (resultShown_) {
    lines << QStringLiteral("No result: %1").arg(Label11->text());
  } else {
    lines << QStringLiteral("Inputs changed: press RUN for their result");
  }
  if (!fileNote_.isEmpty()) {
    lines << fileNote_.full;
  }
  return lines;
}

void formT::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  addWindowActions(menu);
  menu.addSeparator();
  menu.addActions(calculation_->actions());
  menu.exec(event->globalPos());
}

// A box keeps its own entries (cut, copy, paste...) and offers the window's after them,
// the calculation's first, so that "Copy result" stays the last. The two area boxes offer
// their bars' entry between.
void formT::showBoxMenu(QLineEdit* box, const QPoint& place) {
  const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
  if (box == Text5 || box == Text7) {
    menu->addSeparator();
    addBarEntry(*menu, box, calculation_->choices().units);
  }
  menu->addSeparator();
  menu->addActions(calculation_->actions());
  menu->addSeparator();
  addWindowActions(*menu);
  menu->exec(box->mapToGlobal(place));
}

// Shift+F10 opens the menu of the control with the focus, as the Menu key does.
void formT::openMenuFromKeyboard() {
  QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
  const bool isBox = qobject_cast<QLineEdit*>(target) != nullptr;
  const QPoint place = isBox ? target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()
                             : target->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, place, target->mapToGlobal(place));
  QCoreApplication::sendEvent(target, &event);
}

// The number as shown and the verdict, one to a line; or the reason why there is no
// number; empty while the result labels are.
QString formT::resultForCopying() const {
  QStringList shown;
  for (const QLabel* label : {Label10, Label11}) {
    if (!label->text().isEmpty()) {
      shown << label->text();
    }
  }
  return shown.join(QLatin1Char('\n'));
}

void formT::copyResult() const {
  const QString text = resultForCopying();
  if (!text.isEmpty()) {
    QGuiApplication::clipboard()->setText(text);
  }
}

void formT::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  drawNotation(painter);
}

void formT::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    Load();
  }
  QWidget::showEvent(event);
}

void formT::changeEvent(QEvent* event) {
  if (event->type() == QEvent::StyleChange) {
    applyReadablePalette();
  }
  QWidget::changeEvent(event);
}

// A desktop that switches between light and dark while the program runs.
bool formT::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() &&
      event->type() == QEvent::ApplicationPaletteChange) {
    applyReadablePalette();
  }
  if (watched == Frame3 && event->type() == QEvent::ToolTip) {
    showResultToolTip();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Below the result area, where the tooltip covers neither the result nor the verdict it
// speaks of; beside the window, or above the area, where the screen has no room below.
void formT::showResultToolTip() {
  const QString text = Frame3->toolTip();
  if (text.isEmpty()) {
    QToolTip::hideText();
    return;
  }
  const QRect area(Frame3->mapToGlobal(QPoint(0, 0)), Frame3->size());
  QToolTip::showText(area.bottomLeft(), text, Frame3, Frame3->rect());
  QWidget* tip = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->inherits("QTipLabel") && widget->isVisible()) {
      tip = widget;
    }
  }
  const QScreen* screen = Frame3->screen();
  if (tip == nullptr || screen == nullptr) {
    return;
  }
  tip->move(clearOf(area, frameGeometry(), tip->size(), screen->availableGeometry()));
}

}  // namespace tbeam
