#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "defaults/sheet_fields_file.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"
#include "report/calculation.h"
#include "report/sheet_stamp.h"
#include "report/title_block.h"

class QAction;
class QWidget;

namespace tbeam {

class CalculationView;

// What the window offers of its last computation: the calculation view, the sheet as PDF
// and as text, Recompute, and the lines of the result's tooltip. The window tells it of every
// result it shows and of every edit; it keeps the computation as it was, so the view, the
// sheet and the copy describe the shown result even after the boxes have changed, and says
// then that they are out of date. It also keeps the sheet's side file beside the defaults
// file: the title block, the view's choices of units, rules and Mu, and the view's size.
// The sheet, its copy and its PDF follow those choices; the window's result and its tooltip
// stay the program's, in SI.
class CalculationActions : public QObject {
  Q_OBJECT

 public:
  // window hosts the actions (their shortcuts work wherever its focus is); defaultsFile is
  // the defaults file, which no sheet may overwrite and beside which the side file lies.
  CalculationActions(QWidget* window, std::filesystem::path defaultsFile);
  ~CalculationActions() override;

  // Show calculation… (Ctrl+K), Copy calculation (Ctrl+Shift+C), Save calculation sheet as
  // PDF… (the standard Save key, Ctrl+S, as in the view): for the window's menu, in this
  // order. Recompute (Ctrl+R) works in the window too, from its key alone, as the result's
  // tooltip says while the result is out of date.
  QList<QAction*> actions() const;
  QAction* recomputeAction() const { return recomputeAction_; }

  // Reads the side file, once the window knows it may use the defaults file's folder. Until
  // then, and where it is missing, the title block is empty and the view's size is kept for
  // this run only; a side file that cannot be read is never written over.
  void loadSheetFields();
  std::filesystem::path sheetFieldsFile() const { return sideFile_; }

  // A computation the window shows now; solved is the record as the solver left it.
  void resultShown(const SectionRecord& solved, const SolveResult& result);
  // The window's inputs after an edit.
  void inputsChanged(const SectionRecord& current);

  // The sheet's summary of the computation (c, εt, the class, φ and φMn), a line each;
  // nothing for a section the solver did not balance, whose reason the window gives.
  QStringList toolTipLines() const;

  // The calculation shown, with the title block.
  const Calculation& calculation() const { return calculation_; }
  bool isStale() const { return stale_; }
  // How the window's inputs differ from the shown calculation's: "bf 750 → 7500, d 540 → 0";
  // empty while they do not.
  QString changes() const { return changes_; }

  const TitleBlock& titleBlock() const { return calculation_.title; }
  void setTitleBlock(const TitleBlock& title);

  // The units, the rules and Mu of the sheet, as applied in the view or read from the side
  // file; setting them computes the shown calculation again with them and keeps them.
  const SheetChoices& choices() const { return choices_; }
  void setChoices(const SheetChoices& choices);

  // Opens the view beside the window, or brings it to the front, with the keyboard focus in
  // it.
  void showView();
  CalculationView* view() const { return view_; }

 Q_SIGNALS:
  // Recompute, from the window's menu or key or from the view: the window runs its
  // computation as RUN does, whether RUN is shown or not.
  void recomputeRequested();
  // A sheet was saved or copied: a short word for the window to show.
  void confirmed(const QString& message);

 private:
  void createActions();
  CalculationView* makeView();
  void placeView();
  void keepViewState();
  void saveTitleBlock();
  void recompute();
  void showCalculation();
  bool writeSideFile(const SheetFields& fields, const QString& notKept, const QString& notSaved);
  void copyFromWindow();
  void saveFromWindow();
  SheetStamp stamp() const;

  QWidget* window_;
  std::filesystem::path defaultsFile_;
  std::filesystem::path sideFile_;
  // The window's computation, as the program's rules solved it; and the calculation shown,
  // solved again where the choices name other rules.
  SectionRecord solved_;
  SolveResult result_ = Calculation{}.result;
  bool computed_ = false;
  SheetChoices choices_;
  Calculation calculation_;
  QStringList toolTipLines_;
  bool stale_ = false;
  QString changes_;
  CalculationView* view_ = nullptr;  // a window of its own, deleted with this
  QAction* recomputeAction_ = nullptr;
  QAction* showAction_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* saveAction_ = nullptr;

  // The side file as last read or written, and what may be done with it.
  SheetFields sideFields_;
  bool sideFileLoaded_ = false;  // read, or found missing: it may be written
  bool sideFileExists_ = false;  // only then are the view's size and panes written to it
  QString sideFileProblem_;      // why it could not be read
  bool titleBlockEdited_ = false;
  // The view's size, panes and title block's fields as last seen, for its next opening.
  QSize viewSize_;
  QList<int> viewPanes_;
  bool viewTitleBlockShown_ = true;
};

// The title block as the side file gives it, every field it lacks empty; and into it, each
// field under its key (defaults/sheet_fields_file.h), an empty one too.
TitleBlock titleBlockOf(const SheetFields& fields);
void setTitleBlock(SheetFields& fields, const TitleBlock& title);

// The inputs that differ between two records, as "bf 750 → 7500, d 540 → 0", in the order of
// the boxes; empty when none do.
QString inputChanges(const SectionRecord& computed, const SectionRecord& current);

}  // namespace tbeam
