#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>

#include "defaults/sheet_fields_file.h"
#include "report/calculation.h"
#include "report/calculation_sheet.h"
#include "report/sheet_stamp.h"
#include "report/title_block.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;

namespace tbeam {

class SheetTextPane;

// The section drawing and the two diagrams, scaled to fit the widget with their
// proportions kept. It takes the focus, so that a keyboard user can reach it and a
// screen reader can read its description: the values that it draws. While the window's
// inputs differ from the drawn ones, a banner and a hatched border say so.
class CalculationFigures : public QWidget {
  Q_OBJECT

 public:
  explicit CalculationFigures(QWidget* parent = nullptr);

  // sheet is calculationSheet(calculation): the description reads the table of its figures.
  void setCalculation(const Calculation& calculation, const CalculationSheet& sheet);
  void setStale(bool stale);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void describe();

  Calculation calculation_;
  QString description_;
  bool stale_ = false;
};

// The status line at the top of the view: what the shown calculation found, or that it is
// out of date (a word, an icon and a colour) or was not solved. Its border lies on whole
// device pixels at any scale factor.
class CalculationStatus : public QFrame {
  Q_OBJECT

 public:
  enum class Kind { Current, OutOfDate, NotSolved };

  explicit CalculationStatus(QWidget* parent = nullptr);
  void setStatus(Kind kind, const QString& text);
  Kind kind() const { return kind_; }
  QLabel* label() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_ = Kind::Current;
  QLabel* icon_ = nullptr;
  QLabel* text_ = nullptr;
};

// The calculation behind the window's result, in a window of its own beside it: the status,
// the choices of units, rules and Mu, the title block's fields, the figures above the sheet's text
// (inputs, assumptions, the steps with their clauses, every value of the analysis, the strain
// check), and Recompute, Copy, Save as PDF, Print and Print preview. It shows whatever computation
// it was last given and says when the window's inputs have changed since.
class CalculationView : public QWidget {
  Q_OBJECT

 public:
  // defaultsFile is the defaults file: no sheet is ever written over it, and the save
  // dialog starts in its folder.
  explicit CalculationView(std::filesystem::path defaultsFile = {}, QWidget* parent = nullptr);

  // The calculation, its title block included, as the window computed it.
  void setCalculation(const Calculation& calculation);
  const Calculation& calculation() const { return calculation_; }

  // True once the window's inputs differ from those of the shown computation; changes says
  // how ("bf 750 → 7500").
  void setStale(bool stale, const QString& changes = {});
  // Out of date: the window's inputs have changed, or a Mu was typed and not yet applied.
  bool isStale() const { return stale_ || isMomentTyped(); }

  // The units, the rules and Mu, as the side file keeps them. setChoices writes Mu in the
  // view's moment unit; choices() gives them as last applied. A change of units or rules
  // applies at once; a Mu typed applies with Return in its box or Recompute, and until then
  // the view is out of date.
  void setChoices(const SheetChoices& choices);
  const SheetChoices& choices() const { return choices_; }
  bool isMomentTyped() const;
  // Applies a Mu typed and not yet applied, as Return in its box does.
  void applyTypedMoment();
  // How the shown calculation is out of date: the window's changes, then a Mu typed
  // ("bf 750 → 7500, Mu 550 → 600 kip-ft").
  QString changes() const;

  // Fills the title block's fields, as the side file or the window has them.
  void setTitleBlock(const TitleBlock& title);
  TitleBlock titleBlock() const;
  void setTitleBlockShown(bool shown);
  bool isTitleBlockShown() const;
  // The heights of the figures and the text.
  QList<int> paneSizes() const;
  void setPaneSizes(const QList<int>& sizes);

  // A short confirmation in the view's notice line, cleared after a while.
  void showNotice(const QString& text);

  void copyToClipboard();
  void saveAsPdf();
  void print();
  void printPreview();

 Q_SIGNALS:
  // Recompute (Ctrl+R): the window is to run its computation, whatever RUN's state. A Mu
  // typed is applied first.
  void recomputeRequested();
  // The user chose other units or rules, or applied a Mu: the calculation is to follow.
  void choicesEdited(const tbeam::SheetChoices& choices);
  // A field of the title block changed; and the editing of one ended, a time to keep them.
  void titleBlockEdited(const tbeam::TitleBlock& title);
  void titleBlockEditingFinished();
  // Closed or hidden: its size and panes are worth keeping.
  void hidden();

 protected:
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createControls();
  QWidget* createStatusRow();
  QWidget* createChoicesRow();
  QWidget* createTitleBlock();
  void layOutTitleFields(int perRow);
  QWidget* createButtons();
  void setTabOrders();
  void connectSignals();
  void showStatus();
  void recompute();
  bool takeTypedMoment();
  void unitsOrRulesChosen();
  void showChoices();
  void showMomentReading();
  void showTitleSummary();
  SheetStamp stamp() const;

  Calculation calculation_;
  QString outcome_;  // what the status says of calculation_, from its sheet
  std::filesystem::path defaultsFile_;
  bool stale_ = false;
  QString changes_;
  CalculationStatus* status_ = nullptr;
  QPushButton* recomputeButton_ = nullptr;
  SheetChoices choices_;   // as last applied
  QString appliedMuText_;  // the Mu box's text when they were
  QComboBox* unitsBox_ = nullptr;
  QComboBox* profileBox_ = nullptr;
  QLabel* muLabel_ = nullptr;
  QLineEdit* muBox_ = nullptr;
  QToolButton* titleToggle_ = nullptr;
  QLabel* titleSummary_ = nullptr;
  QWidget* titleFields_ = nullptr;
  std::array<QLabel*, 8> titleLabels_{};
  std::array<QLineEdit*, 8> titleEdits_{};
  int titleFieldsPerRow_ = 0;
  QSplitter* splitter_ = nullptr;
  CalculationFigures* figures_ = nullptr;
  SheetTextPane* text_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QPushButton* previewButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QLabel* notice_ = nullptr;
  QTimer* noticeTimer_ = nullptr;
};

// The stamp of a copy or a sheet made now: the program, its version and today's date, and,
// while the window's inputs differ from the calculation's, a line that says so and how.
SheetStamp sheetStampFor(bool stale, const QString& changes);

// A name for the sheet's file: the member's ("B-14.pdf"), or the section's
// ("T-beam 400x450.pdf", flange width by effective depth).
QString sheetFileName(const Calculation& calculation);

// Puts the sheet on the clipboard: plain text at the copy's width, and HTML beside it for
// programs that take it, both with stamp.
void copyCalculation(const Calculation& calculation, const SheetStamp& stamp);

// Asks where to save the sheet (a .pdf file, never defaultsFile), starting in the folder
// last saved to in this run or else in defaultsFile's, with sheetFileName offered, and writes
// it there; says so in a message box when it could not. The file written, or empty. Both
// windows offer it as "Save calculation sheet as PDF…" under the standard Save key (Ctrl+S).
QString saveCalculationSheet(QWidget* parent, const Calculation& calculation,
                             const SheetStamp& stamp, const std::filesystem::path& defaultsFile);

// A4 with the PDF's margins, and the sheet's file name without ".pdf" as the document's name.
void setUpSheetPrinter(QPrinter& printer, const Calculation& calculation);

// Prints the sheet on A4 with the PDF's margins, through Qt's print dialog; or shows it in
// Qt's print preview, from which it can be printed. True when it was printed.
bool printCalculationSheet(QWidget* parent, const Calculation& calculation,
                           const SheetStamp& stamp);
bool previewCalculationSheet(QWidget* parent, const Calculation& calculation,
                             const SheetStamp& stamp);

}  // namespace tbeam
