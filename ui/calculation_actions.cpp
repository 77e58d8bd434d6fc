/*
 * Holds the last computation a window has shown and serves it to the calculation view, the
 * clipboard and the PDF, while reading and writing the sheet's settings in a side file. A new
 * result becomes the baseline: it is solved again under the current choices, joined with the title
 * block and pushed to the view if one exists. Later edits of the inputs are only compared with
 * that baseline, which decides whether the result is out of date. Changes to settings are made on
 * a copy of the last known side file fields, and that copy is adopted only once it is written.
 * Loading has to come first, because until then nothing may be written.
 */
#include "ui/calculation_actions.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "report/calculation_sheet.h"
#include "report/quantity_text.h"
#include "report/result_summary.h"
#include "ui/calculation_view.h"
#include "ui/sheet_choices.h"
#include "ui/view_placement.h"

namespace tbeam {

namespace {

namespace keys = sheet_keys;

const QSize kViewSize(1000, 820);  // the picture and a page of text, where the screen has room
constexpr int kNarrowestView = 560;
constexpr int kChangesNamed = 3;  // more are counted, not named

// The inputs as the sheet names them, in the order of the boxes.
constexpr std::array<const char*, kInputCount> kInputSymbols = {"bf", "hf", "bw", "d'", "A's",
                                                                "d",  "As", "fy", "f'c"};

struct TitleKey {
  std::string_view key;
  std::string TitleBlock::*field;
};

// Reading, writing and comparing title blocks all loop over this table, so a field without a row
// here would be neither loaded, saved nor seen as changed. The array size has to match the rows: a
// spare element would hold a null member pointer, which those loops would dereference.
constexpr std::array<TitleKey, 8> kTitleKeys = {{
    {keys::kProject, &TitleBlock::project},
    {keys::kJobNumber, &TitleBlock::jobNumber},
    {keys::kMember, &TitleBlock::member},
    {keys::kMadeBy, &TitleBlock::madeBy},
    {keys::kMadeDate, &TitleBlock::madeDate},
    {keys::kCheckedBy, &TitleBlock::checkedBy},
    {keys::kCheckedDate, &TitleBlock::checkedDate},
    {keys::kRevision, &TitleBlock::revision},
}};

bool sameTitle(const TitleBlock& a, const TitleBlock& b) {
  return std::all_of(kTitleKeys.begin(), kTitleKeys.end(),
                     [&](const TitleKey& key) { return a.*key.field == b.*key.field; });
}

QString qText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QAction* windowAction(QWidget* window, const char* name, const QString& text,
                      const QKeySequence& keys) {
  // The window owns the action as its parent. Adding the action to the window as well is what
  // makes the shortcut work when no menu holds it.
  auto* action = new QAction(text, window);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  window->addAction(action);
  return action;
}

// What of the window the view must leave in sight: every control on it, the frames with the
// boxes and the result and RUN, all of them right of its drawing.
QRect controlsOf(const QWidget& window) {
  QRect controls;
  for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // isVisibleTo asks whether the child would show if the window did, so this also works before
    // the window is on screen. Dialogs parented to the window are direct children too, and
    // isWindow leaves them out.
    if (child->isVisibleTo(&window) && !child->isWindow()) {
      controls |= child->geometry();
    }
  }
  if (controls.isEmpty()) {
    controls = window.rect();
  }
  // Child geometry is relative to the window, while the placement works in screen coordinates, so
  // the corner is mapped and the size kept.
  return {window.mapToGlobal(controls.topLeft()), controls.size()};
}

}  // namespace

TitleBlock titleBlockOf(const SheetFields& fields) {
  TitleBlock title;
  for (const TitleKey& key : kTitleKeys) {
    title.*key.field = fields.text(key.key).value_or(std::string());
  }
  return title;
}

void setTitleBlock(SheetFields& fields, const TitleBlock& title) {
  for (const TitleKey& key : kTitleKeys) {
    fields.setText(key.key, title.*key.field);
  }
}

QString inputChanges(const SectionRecord& computed, const SectionRecord& current) {
  QStringList named;
  int more = 0;
  for (int i = 0; i < kInputCount; ++i) {
    // The same index picks the field here and its name in kInputSymbols below, so both arrays must
    // keep one order.
    const double then = computed.*kInputFields[i];
    const double now = current.*kInputFields[i];
    // The comparison is exact, so a difference too small to appear in the written numbers still
    // counts as a change.
    if (then == now) {
      continue;
    }
    // The loop goes on so that the rest are counted: with five changed inputs, three are named,
    // more reaches 2 and the text ends in "2 more".
    if (named.size() == kChangesNamed) {
      ++more;
      continue;
    }
    named << QStringLiteral("%1 %2 → %3")
                 .arg(QLatin1String(kInputSymbols[static_cast<std::size_t>(i)]),
                      qText(inputText(then)), qText(inputText(now)));
  }
  if (more > 0) {
    named << QStringLiteral("%1 more").arg(more);
  }
  return named.join(QStringLiteral(", "));
}

// sideFile_ is derived from the member because the parameter has been moved from by then. This
// relies on defaultsFile_ being declared before sideFile_ in the class.
CalculationActions::CalculationActions(QWidget* window, std::filesystem::path defaultsFile)
    : QObject(window),
      window_(window),
      defaultsFile_(std::move(defaultsFile)),
      sideFile_(sheetFieldsFileBeside(defaultsFile_)) {
  createActions();
}

CalculationActions::~CalculationActions() {
  // The view is created without a parent, so it is deleted here. Its signals are cut off first, or
  // its hiding could call back into this object during destruction.
  if (view_ != nullptr) {
    // Its place in the run, and the fields still being typed into, are kept first.
    disconnect(view_, nullptr, this, nullptr);
    saveTitleBlock();
    keepViewState();
    delete view_;
  }
}

void CalculationActions::createActions() {
  recomputeAction_ = windowAction(window_, "recompute", QStringLiteral("Recompute"),
                                  QKeySequence(Qt::CTRL | Qt::Key_R));
  showAction_ = windowAction(window_, "showCalculation", QStringLiteral("Show calculation…"),
                             QKeySequence(Qt::CTRL | Qt::Key_K));
  copyAction_ = windowAction(window_, "copyCalculation", QStringLiteral("Copy calculation"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  saveAction_ = windowAction(window_, "saveCalculationSheet",
                             QStringLiteral("Save calculation sheet as PDF…"), QKeySequence::Save);
  connect(recomputeAction_, &QAction::triggered, this, &CalculationActions::recompute);
  connect(showAction_, &QAction::triggered, this, &CalculationActions::showView);
  connect(copyAction_, &QAction::triggered, this, &CalculationActions::copyFromWindow);
  connect(saveAction_, &QAction::triggered, this, &CalculationActions::saveFromWindow);
  copyAction_->setEnabled(false);
  saveAction_->setEnabled(false);
}

QList<QAction*> CalculationActions::actions() const {
  return {showAction_, copyAction_, saveAction_};
}

void CalculationActions::loadSheetFields() {
  // The qualifier is needed: inside the class, the member of the same name hides the free
  // function.
  const SheetFieldsLoad loaded = tbeam::loadSheetFields(sideFile_);
  // A missing file still counts as loaded, which lets a later write create it. Only an unreadable
  // one blocks writing.
  sideFileLoaded_ = loaded.status != SheetFieldsStatus::Unreadable;
  sideFileProblem_ = qText(loaded.message);
  sideFileExists_ = loaded.status == SheetFieldsStatus::Loaded;
  if (!sideFileExists_) {
    return;
  }
  sideFields_ = loaded.fields;
  setTitleBlock(titleBlockOf(sideFields_));
  // The call above marks the title block as edited, but these values came from the file and need
  // no saving.
  titleBlockEdited_ = false;
  choices_ = sheetChoicesOf(sideFields_);
  if (view_) {
    view_->setChoices(choices_);
  }
  showCalculation();
  // Anything but exactly two numbers is ignored. viewSize_ then stays as it was, and if it was
  // never set it is invalid, which makes placeView use kViewSize.
  if (const auto size = sideFields_.numbers(keys::kViewSize); size && size->size() == 2) {
    viewSize_ = QSize((*size)[0], (*size)[1]);
  }
  if (const auto panes = sideFields_.numbers(keys::kViewPanes); panes && panes->size() == 2) {
    viewPanes_ = {(*panes)[0], (*panes)[1]};
  }
  // Only the exact word hides the title block; a missing key or another text leaves it shown.
  viewTitleBlockShown_ = sideFields_.text(keys::kViewTitleBlock) != "hidden";
}

void CalculationActions::resultShown(const SectionRecord& solved, const SolveResult& result) {
  solved_ = solved;
  result_ = result;
  computed_ = true;
  stale_ = false;
  changes_.clear();
  toolTipLines_.clear();
  if (result.status == SolveStatus::Solved) {  // else the window says itself why not
    // The window's result: the program's rules in SI, whatever the sheet's choices.
    const std::string summary = resultSummary(calculationSheet(calculationOf(solved, result)));
    toolTipLines_ = qText(summary).split(QLatin1Char('\n'));
  }
  // This lies outside the check for a solved section, so a result without a solution can be copied
  // and saved too.
  copyAction_->setEnabled(true);
  saveAction_->setEnabled(true);
  showCalculation();
}

// The window's computation with the choices, to the view.
void CalculationActions::showCalculation() {
  // Choices can arrive before the first result, for instance from the side file. They wait in
  // choices_ until resultShown calls this again.
  if (!computed_) {
    return;
  }
  // The title block lives only inside calculation_, which is about to be replaced whole, so it is
  // carried across.
  const TitleBlock title = calculation_.title;
  calculation_ = calculationFor(solved_, result_, calculationChoices(choices_));
  calculation_.title = title;
  if (view_) {
    view_->setCalculation(calculation_);
    view_->setStale(stale_, changes_);
  }
}

void CalculationActions::setChoices(const SheetChoices& choices) {
  // This method is also the receiver of the view's choicesEdited signal. Setting the view only
  // when it differs keeps the two from answering each other endlessly.
  if (view_ && !(view_->choices() == choices)) {
    view_->setChoices(choices);
  }
  if (choices == choices_) {
    return;
  }
  choices_ = choices;
  showCalculation();
  // The edit is made on a copy, so that sideFields_ still matches the file if the write fails.
  SheetFields fields = sideFields_;
  setSheetChoices(fields, choices_);
  if (!(fields == sideFields_) || !sideFileExists_) {
    writeSideFile(fields, QStringLiteral("The units, profile and Mu are not kept"),
                  QStringLiteral("The units, profile and Mu were not saved"));
  }
}

// A Mu typed in the view and not yet applied goes into the computation too.
void CalculationActions::recompute() {
  if (view_) {
    view_->applyTypedMoment();
  }
  Q_EMIT recomputeRequested();
}

void CalculationActions::inputsChanged(const SectionRecord& current) {
  // An edit back to the computed value makes the result current again.
  changes_ = inputChanges(solved_, current);
  // Staleness follows from the text alone: with bf computed at 750, typing 7500 gives a change and
  // marks the result stale, and typing 750 again empties the text and clears it.
  stale_ = !changes_.isEmpty();
  if (view_) {
    view_->setStale(stale_, changes_);
  }
}

QStringList CalculationActions::toolTipLines() const {
  return toolTipLines_;
}

void CalculationActions::setTitleBlock(const TitleBlock& title) {
  // This only records the edit. The write waits for saveTitleBlock, when editing in the view
  // finishes or this object is destroyed, so typing does not write the file at each change.
  calculation_.title = title;
  titleBlockEdited_ = true;
  if (view_ && !sameTitle(view_->titleBlock(), title)) {
    view_->setTitleBlock(title);
  }
}

void CalculationActions::showView() {
  if (!view_) {
    view_ = makeView();
  }
  // Read before show(), which would make it false in every case. A minimized view still counts as
  // visible, so it is restored where it was and not placed anew.
  const bool opening = !view_->isVisible();
  if (opening) {
    placeView();
  }
  view_->setWindowState(view_->windowState() & ~Qt::WindowMinimized);
  view_->show();
  if (opening) {
    // Done only on opening, so bringing an open view to the front leaves its panes as the user set
    // them.
    view_->setPaneSizes(viewPanes_);
  }
  view_->raise();
  view_->activateWindow();
}

CalculationView* CalculationActions::makeView() {
  // A window of its own, not one kept over the window: either can be in front. Closing the
  // window ends the program whether it is open or not.
  auto* view = new CalculationView(defaultsFile_);
  view->setAttribute(Qt::WA_QuitOnClose, false);
  // The state is handed over before the signals are connected, so filling the view cannot come
  // back as a user's edit.
  view->setTitleBlock(calculation_.title);
  view->setTitleBlockShown(viewTitleBlockShown_);
  view->setChoices(choices_);
  view->setCalculation(calculation_);
  view->setStale(stale_, changes_);
  // The request is passed on signal to signal, without going through recompute() and its call to
  // applyTypedMoment.
  connect(view, &CalculationView::recomputeRequested, this,
          &CalculationActions::recomputeRequested);
  connect(view, &CalculationView::choicesEdited, this, &CalculationActions::setChoices);
  connect(view, &CalculationView::titleBlockEdited, this, &CalculationActions::setTitleBlock);
  connect(view, &CalculationView::titleBlockEditingFinished, this,
          &CalculationActions::saveTitleBlock);
  // This is how the size and panes are kept when the view is closed but not deleted.
  connect(view, &CalculationView::hidden, this, &CalculationActions::keepViewState);
  if (!sideFileProblem_.isEmpty()) {
    view->showNotice(QStringLiteral("The title block is not kept: %1.").arg(sideFileProblem_));
  }
  return view;
}

// Beside the window each time it opens, on the window's screen, at the size it last had.
void CalculationActions::placeView() {
  QScreen* screen = window_->screen();
  if (screen == nullptr) {
    return;
  }
  view_->setScreen(screen);
  // The frame includes the title bar and borders, the client area does not, and their differences
  // give the margins. With the frame at (100, 100) and the client at (108, 130), the left margin
  // is 8 and the top one 30.
  const QRect frame = window_->frameGeometry();
  const QRect client = window_->geometry();
  const PlacementRoom room{
      screen->availableGeometry(), frame, controlsOf(*window_),
      QMargins(client.left() - frame.left(), client.top() - frame.top(),
               frame.right() - client.right(), frame.bottom() - client.bottom())};
  // A hint of 480 gives a least width of 560, a hint of 700 gives 700. The height has no such
  // floor.
  const QSize least(std::max(kNarrowestView, view_->minimumSizeHint().width()),
                    view_->minimumSizeHint().height());
  view_->setGeometry(placeBeside(room, viewSize_.isValid() ? viewSize_ : kViewSize, least));
}

void CalculationActions::keepViewState() {
  if (view_ == nullptr) {
    return;
  }
  viewSize_ = view_->size();
  viewPanes_ = view_->paneSizes();
  viewTitleBlockShown_ = view_->isTitleBlockShown();
  if (!sideFileExists_) {
    return;  // kept for this run; the side file is made by the title block alone
  }
  SheetFields fields = sideFields_;
  fields.setNumbers(keys::kViewSize, {viewSize_.width(), viewSize_.height()});
  // value() gives 0 where the list is too short, so two numbers are written, as loadSheetFields
  // requires.
  fields.setNumbers(keys::kViewPanes, {viewPanes_.value(0), viewPanes_.value(1)});
  fields.setText(keys::kViewTitleBlock, viewTitleBlockShown_ ? "shown" : "hidden");
  if (!(fields == sideFields_)) {
    writeSideFile(fields, QStringLiteral("The view's size is not kept"),
                  QStringLiteral("The view's size was not saved"));
  }
}

void CalculationActions::saveTitleBlock() {
  if (!titleBlockEdited_) {
    return;
  }
  // Cleared before the write, so a failure is reported once and tried again only after another
  // edit.
  titleBlockEdited_ = false;
  SheetFields fields = sideFields_;
  tbeam::setTitleBlock(fields, calculation_.title);
  // A missing file is created even when the fields are unchanged, for example after an edit that
  // ends with everything empty.
  if (!(fields == sideFields_) || !sideFileExists_) {
    writeSideFile(fields, QStringLiteral("The title block is not kept"),
                  QStringLiteral("The title block was not saved"));
  }
}

// notKept and notSaved say what of the user's was not: "The title block is not kept".
bool CalculationActions::writeSideFile(const SheetFields& fields, const QString& notKept,
                                       const QString& notSaved) {
  const QString name = QString::fromStdString(sideFile_.filename().string());
  // Refuses both before loadSheetFields has run and after the file proved unreadable. In the first
  // case there is no problem text yet, so the notice names the file as not used.
  if (!sideFileLoaded_) {
    if (view_) {
      view_->showNotice(QStringLiteral("%1: %2.").arg(
          notKept,
          sideFileProblem_.isEmpty() ? name + QStringLiteral(" is not used") : sideFileProblem_));
    }
    return false;
  }
  const SaveResult saved = saveSheetFields(fields, sideFile_);
  if (!saved.ok) {
    if (view_) {
      view_->showNotice(QStringLiteral("%1: %2.").arg(notSaved, qText(saved.message)));
    }
    return false;
  }
  // Reached only after a successful write, so later comparisons are made with what the file holds.
  sideFields_ = fields;
  sideFileExists_ = true;
  return true;
}

SheetStamp CalculationActions::stamp() const {
  if (view_) {  // which knows of a Mu typed in it too
    return sheetStampFor(view_->isStale(), view_->changes());
  }
  return sheetStampFor(stale_, changes_);
}

void CalculationActions::copyFromWindow() {
  copyCalculation(calculation_, stamp());
  Q_EMIT confirmed(QStringLiteral("calculation copied"));
}

void CalculationActions::saveFromWindow() {
  // The stamp is worked out before the call, so it describes the result as it stood when saving
  // began.
  const QString file = saveCalculationSheet(window_, calculation_, stamp(), defaultsFile_);
  if (!file.isEmpty()) {
    Q_EMIT confirmed(QStringLiteral("saved %1").arg(QFileInfo(file).fileName()));
  }
}

}  // namespace tbeam
