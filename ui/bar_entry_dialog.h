#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "text/units.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tbeam {

// Bars typed as engineers write them ("4D25", "3#8", "4D25 + 2D20 / 2D16") and their area,
// shown as they are typed, for a box that takes an area. "Put in box" is offered only
// while the bars read; otherwise the dialog says what is wrong and where. In US customary
// units a # size takes the inch-pound areas of ASTM A615 and the area is shown in in² beside
// the mm² that the box, which is in SI, takes.
class BarEntryDialog : public QDialog {
  Q_OBJECT

 public:
  // quantity names the box the area is for: "As (mm2)".
  explicit BarEntryDialog(const QString& quantity, UnitSystem units = UnitSystem::Si,
                          QWidget* parent = nullptr);

  void setDesignation(const QString& designation);
  QString designation() const;

  // The area as the box is to hold it, to 15 significant digits like every number the
  // program writes in a box; empty while the bars do not read.
  QString boxText() const;

 private:
  void createControls(const QString& quantity);
  void showArea();

  QLineEdit* bars_ = nullptr;
  QLabel* area_ = nullptr;
  QLabel* layers_ = nullptr;
  QPushButton* put_ = nullptr;
  UnitSystem units_;
  std::optional<double> areaMm2_;
};

// Adds "Enter bars…" to a box's menu: it opens the dialog on the box's window, and the area
// it gives replaces the box's text as an edit would (undoable, and the box's textChanged
// runs). Reopened on an area it put, the dialog shows the bars it came from. units are the
// calculation view's.
void addBarEntry(QMenu& menu, QLineEdit* box, UnitSystem units = UnitSystem::Si);

}  // namespace tbeam
