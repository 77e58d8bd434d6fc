#include "ui/sheet_text_pane.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include "ui/crisp_frame_style.h"
#include "ui/long_words.h"

namespace tbeam {

namespace {

constexpr QChar kNoBreakHyphen(0x2011);
constexpr QChar kWordJoiner(0x2060);
constexpr QChar kBeginningOfFrame(0xFDD0);  // QTextBeginningOfFrame
constexpr QChar kEndOfFrame(0xFDD1);        // QTextEndOfFrame
constexpr int kFocusLine = 2;               // pixels of the focus frame
constexpr int kFitSlack = 8;                // pixels the text may be narrowed to fit the pane

// Whether the separator that ends block ends a cell with another after it in the same row.
bool endsCellInRow(const QTextBlock& block) {
  const QTextBlock next = block.next();
  QTextTable* table = QTextCursor(block).currentTable();
  if (table == nullptr || !next.isValid() || QTextCursor(next).currentTable() != table) {
    return false;
  }
  const QTextTableCell here = table->cellAt(block.position());
  const QTextTableCell there = table->cellAt(next.position());
  return here.row() == there.row() && here.column() != there.column();
}

QChar readableCharacter(const QTextDocument& document, int position) {
  const QChar c = document.characterAt(position);
  switch (c.unicode()) {
    case QChar::ParagraphSeparator:
    case kBeginningOfFrame.unicode():
    case kEndOfFrame.unicode():
      return endsCellInRow(document.findBlock(position)) ? QLatin1Char('\t') : QLatin1Char('\n');
    case QChar::LineSeparator:
      return QLatin1Char('\n');
    case QChar::Nbsp:
      return QLatin1Char(' ');
    case kNoBreakHyphen.unicode():
      return QLatin1Char('-');
    case QChar::ObjectReplacementCharacter:
      return QLatin1Char(' ');
    default:
      return c;
  }
}

QString readableTextOf(const QTextDocument& document) {
  QString text(std::max(0, document.characterCount() - 1), QChar());
  for (int i = 0; i < text.size(); ++i) {
    text[i] = readableCharacter(document, i);
  }
  return text;
}

// The accessible object of a heading: its text, its place on the screen, and an action that
// takes the caret there.
class HeadingAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  HeadingAccessible(SheetTextPane* pane, int index) : pane_(pane), index_(index) {}

  bool isValid() const override { return pane_ != nullptr && index_ < pane_->headings().size(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return pane_ ? pane_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(pane_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override { return QAccessible::Heading; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = !isValid() || !pane_->isVisible();
    state.offscreen = !isValid() || !pane_->viewport()->rect().intersects(viewportRect());
    return state;
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) {
      return {};
    }
    const SheetTextPane::Heading& heading = pane_->headings()[index_];
    if (t == QAccessible::Name) {
      return heading.text;
    }
    return t == QAccessible::Description ? QStringLiteral("heading level %1").arg(heading.level)
                                         : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) {
      return {};
    }
    const QRect place = viewportRect();
    return QRect(pane_->viewport()->mapToGlobal(place.topLeft()), place.size());
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override { return {setFocusAction()}; }
  void doAction(const QString& name) override {
    if (name == setFocusAction() && isValid()) {
      pane_->setFocus(Qt::OtherFocusReason);
      pane_->goToHeading(index_);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QRect viewportRect() const {
    QTextCursor cursor(pane_->document());
    cursor.setPosition(pane_->headings()[index_].position);
    const QTextBlock block = cursor.block();
    QRect place = pane_->cursorRect(cursor);
    place.setWidth(
        std::max(place.width(), static_cast<int>(block.layout()->boundingRect().width())));
    return place;
  }

  QPointer<SheetTextPane> pane_;
  int index_;
};

}  // namespace

// The pane as a read-only document: its text readableText(), its children the headings.
class SheetTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit SheetTextAccessible(SheetTextPane* pane)
      : QAccessibleWidget(pane, QAccessible::Document) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
  }

  int childCount() const override { return static_cast<int>(pane()->headings().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) {
      return nullptr;
    }
    std::vector<unsigned>& ids = pane()->headingIds_;
    while (static_cast<int>(ids.size()) <= index) {
      ids.push_back(QAccessible::registerAccessibleInterface(
          new HeadingAccessible(pane(), static_cast<int>(ids.size()))));
    }
    return QAccessible::accessibleInterface(ids[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i) {
      if (this->child(i) == child) {
        return i;
      }
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      if (child(i)->rect().contains(x, y)) {
        return child(i);
      }
    }
    return nullptr;
  }

  // --- Text: one character for each place in the document
  using QAccessibleWidget::text;  // the name and description, beside the text's characters
  int characterCount() const override { return std::max(0, document()->characterCount() - 1); }
  QString text(int start, int end) const override {
    return pane()->readableText().mid(start, end - start);
  }
  int cursorPosition() const override { return pane()->textCursor().position(); }
  void setCursorPosition(int position) override { moveCursor(position, position); }
  int selectionCount() const override { return pane()->textCursor().hasSelection() ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    const QTextCursor cursor = pane()->textCursor();
    const bool has = index == 0 && cursor.hasSelection();
    *start = has ? cursor.selectionStart() : 0;
    *end = has ? cursor.selectionEnd() : 0;
  }
  void addSelection(int start, int end) override { moveCursor(start, end); }
  void removeSelection(int) override { moveCursor(cursorPosition(), cursorPosition()); }
  void setSelection(int, int start, int end) override { moveCursor(start, end); }
  QRect characterRect(int offset) const override {
    QTextCursor cursor(pane()->document());
    cursor.setPosition(clamped(offset));
    const QRect place = pane()->cursorRect(cursor);
    return QRect(pane()->viewport()->mapToGlobal(place.topLeft()), place.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inside = pane()->viewport()->mapFromGlobal(point);
    return pane()->viewport()->rect().contains(inside)
               ? pane()->cursorForPosition(inside).position()
               : -1;
  }
  void scrollToSubstring(int start, int end) override {
    moveCursor(start, end);
    pane()->ensureCursorVisible();
  }
  QString attributes(int offset, int* start, int* end) const override {
    *start = offset;
    *end = offset;
    return {};
  }

 private:
  SheetTextPane* pane() const { return static_cast<SheetTextPane*>(widget()); }
  const QTextDocument* document() const { return pane()->document(); }
  int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
  void moveCursor(int anchor, int position) {
    QTextCursor cursor(pane()->document());
    cursor.setPosition(clamped(anchor));
    cursor.setPosition(clamped(position), QTextCursor::KeepAnchor);
    pane()->setTextCursor(cursor);
  }
};

namespace {

QAccessibleInterface* sheetTextFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("tbeam::SheetTextPane") && object->isWidgetType()) {
    return new SheetTextAccessible(static_cast<SheetTextPane*>(object));
  }
  return nullptr;
}

}  // namespace

SheetTextPane::SheetTextPane(QWidget* parent) : QTextBrowser(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(sheetTextFactory);
    return true;
  }();
  static_cast<void>(installed);
  setOpenLinks(false);
  setTabChangesFocus(true);
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  setAccessibleDescription(
      QStringLiteral("Ctrl+Down and Ctrl+Up go to the next and the previous heading"));
  // Room for the focus frame between the frame and the text.
  setViewportMargins(kFocusLine, kFocusLine, kFocusLine, kFocusLine);
  setWordWrapMode(QTextOption::WordWrap);       // a long word stays whole rather than split
  setLineWrapMode(QTextEdit::FixedPixelWidth);  // to the pane's width, as fitToWidth() sets it
}

SheetTextPane::~SheetTextPane() {
  dropHeadingInterfaces();
}

void SheetTextPane::setSheetHtml(const QString& html) {
  QString text = html;
  text.replace(QStringLiteral("-&#8288;"), QStringLiteral("&#8209;"));
  dropHeadingInterfaces();
  setHtml(text);
  letLongWordsBreak(*document());
  fittedTo_ = -1;
  fitToWidth();
  readable_ = readableTextOf(*document());
  findHeadings();
  QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&reorder);
}

void SheetTextPane::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  fitToWidth();
}

// Qt lays a table of full width out up to a pixel wider than asked at some widths, which
// would scroll the whole text sideways by that pixel: the text is laid out a little
// narrower where it has to be, so that it always fits the pane.
void SheetTextPane::fitToWidth() {
  const int room = viewport()->width();
  if (room == fittedTo_) {
    return;
  }
  fittedTo_ = room;
  for (int width = room; width > room - kFitSlack; --width) {
    setLineWrapColumnOrWidth(width);
    if (document()->size().width() <= room) {
      return;
    }
  }
  setLineWrapColumnOrWidth(room);  // wider for a reason of its own: narrowing would not help
}

void SheetTextPane::findHeadings() {
  headings_.clear();
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level > 0) {
      headings_.push_back({block.position(), level, block.text()});
    }
  }
}

void SheetTextPane::dropHeadingInterfaces() {
  for (const unsigned id : headingIds_) {
    if (QAccessible::accessibleInterface(id) != nullptr) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }
  headingIds_.clear();
}

void SheetTextPane::goToHeading(int index) {
  if (index < 0 || index >= headings_.size()) {
    return;
  }
  QTextCursor cursor(document());
  cursor.setPosition(headings_[index].position);
  setTextCursor(cursor);
  // The heading at the top of the pane, with what follows it below.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  ensureCursorVisible();
}

void SheetTextPane::keyPressEvent(QKeyEvent* event) {
  const bool down = event->key() == Qt::Key_Down;
  if (event->modifiers() == Qt::ControlModifier && (down || event->key() == Qt::Key_Up)) {
    const int here = textCursor().position();
    int target = down ? -1 : static_cast<int>(headings_.size());
    for (int i = 0; i < headings_.size(); ++i) {
      if (down && headings_[i].position > here && target < 0) {
        target = i;
      } else if (!down && headings_[i].position < here) {
        target = i;
      }
    }
    if (target >= 0 && target < headings_.size()) {
      goToHeading(target);
    }
    event->accept();
    return;
  }
  QTextBrowser::keyPressEvent(event);
}

bool SheetTextPane::event(QEvent* event) {
  const bool handled = QTextBrowser::event(event);
  if (event->type() == QEvent::FontChange) {
    fittedTo_ = -1;  // the same width, other glyphs
    fitToWidth();
  }
  if (event->type() == QEvent::Paint && hasFocus()) {
    QPainter painter(this);
    drawCrispBox(painter, rect(), kFocusLine + frameWidth(), palette().color(QPalette::Highlight));
  }
  return handled;
}

void SheetTextPane::focusInEvent(QFocusEvent* event) {
  QTextBrowser::focusInEvent(event);
  update();
}

void SheetTextPane::focusOutEvent(QFocusEvent* event) {
  QTextBrowser::focusOutEvent(event);
  update();
}

QMimeData* SheetTextPane::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  QString text = textCursor().selection().toPlainText();
  text.replace(kNoBreakHyphen, QLatin1Char('-'));
  text.replace(QChar::Nbsp, QLatin1Char(' '));
  text.remove(kWordJoiner);
  text.remove(QChar(kBreakOpportunity));
  data->setText(text);
  return data;
}

}  // namespace tbeam
