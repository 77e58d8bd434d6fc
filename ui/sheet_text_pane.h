#pragma once

#include <QList>
#include <QString>
#include <QTextBrowser>
#include <vector>

class QMimeData;

namespace tbeam {

// The calculation sheet's text in the view: read-only, selectable, and shown to a screen
// reader as a document (not a label) whose text is the sheet's own, its headings reachable.
// A frame in the highlight colour shows when it has the keyboard focus. Ctrl+Down and
// Ctrl+Up move to the next and the previous heading.
class SheetTextPane : public QTextBrowser {
  Q_OBJECT

 public:
  explicit SheetTextPane(QWidget* parent = nullptr);
  ~SheetTextPane() override;

  // Sets the sheet's HTML (report/sheet_html.h). Units keep their word joiners as no-break
  // hyphens here, one character each, so that every place in the document is one character
  // of readableText().
  void setSheetHtml(const QString& html);

  struct Heading {
    int position;  // where it starts in the document
    int level;     // 1 for the title, 2 for a part, 3 for a step
    QString text;
  };
  const QList<Heading>& headings() const { return headings_; }

  // The text a screen reader is given, one character for each place in the document: the
  // cells of a table's row separated by tabs, each row, paragraph and line on a line of its
  // own; no-break spaces and hyphens as plain ones; none of Qt's frame markers.
  const QString& readableText() const { return readable_; }

  // Puts the caret at the start of heading index and brings it into sight.
  void goToHeading(int index);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // A selection copied as the words it shows: plain hyphens and spaces.
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Lays the text out to the pane's width, never wider than the pane.
  void fitToWidth();
  void findHeadings();
  void dropHeadingInterfaces();
  // The accessible objects of the headings, made when a screen reader first asks.
  friend class SheetTextAccessible;
  std::vector<unsigned> headingIds_;

  int fittedTo_ = -1;  // the pane's width the text was last laid out for
  QList<Heading> headings_;
  QString readable_;
};

}  // namespace tbeam
