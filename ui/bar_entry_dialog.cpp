#include "ui/bar_entry_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "report/quantity_text.h"
#include "text/bar_designation.h"
#include "text/box_text.h"

namespace tbeam {

namespace {

// What a box remembers of the last area put in it: the bars, and the text they gave.
constexpr const char* kBarsProperty = "tbeamBars";
constexpr const char* kBarsTextProperty = "tbeamBarsText";

// Room for the longest message on one or two lines.
constexpr int kResultWidthInCharacters = 46;

QString qText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

BarSizeTable barTable(UnitSystem units) {
  return units == UnitSystem::UsCustomary ? BarSizeTable::InchPound : BarSizeTable::Metric;
}

void openBarEntry(QLineEdit* box, UnitSystem units) {
  auto* dialog = new BarEntryDialog(box->accessibleName(), units, box->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (box->text() == box->property(kBarsTextProperty).toString()) {
    dialog->setDesignation(box->property(kBarsProperty).toString());
  }
  QObject::connect(dialog, &QDialog::accepted, box, [dialog, box] {
    const QString text = dialog->boxText();
    // As typing would: the box's undo history keeps the value it held.
    box->selectAll();
    box->insert(text);
    box->setProperty(kBarsProperty, dialog->designation());
    box->setProperty(kBarsTextProperty, text);
    box->setFocus(Qt::OtherFocusReason);
  });
  dialog->open();
}

}  // namespace

BarEntryDialog::BarEntryDialog(const QString& quantity, UnitSystem units, QWidget* parent)
    : QDialog(parent), units_(units) {
  setObjectName(QStringLiteral("barEntry"));
  setWindowTitle(QStringLiteral("Enter bars for %1").arg(quantity));
  createControls(quantity);
  connect(bars_, &QLineEdit::textChanged, this, &BarEntryDialog::showArea);
  showArea();
}

void BarEntryDialog::createControls(const QString& quantity) {
  bars_ = new QLineEdit(this);
  bars_->setObjectName(QStringLiteral("bars"));
  bars_->setPlaceholderText(QStringLiteral("4D25"));
  bars_->setAccessibleName(QStringLiteral("Bars"));
  bars_->setAccessibleDescription(
      QStringLiteral("bar groups joined by +, layers separated by /, the first nearest the face"));

  area_ = new QLabel(this);
  area_->setObjectName(QStringLiteral("area"));
  area_->setWordWrap(true);
  area_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  area_->setMinimumWidth(fontMetrics().averageCharWidth() * kResultWidthInCharacters);
  area_->setAccessibleDescription(QStringLiteral("area of the bars, or why they do not read"));
  layers_ = new QLabel(this);
  layers_->setObjectName(QStringLiteral("layers"));

  auto* hint = new QLabel(QStringLiteral("Groups joined by +, layers separated by /, the first "
                                         "nearest the face: 4D25, 3#8, 4D25 + 2D20 / 2D16. "
                                         "D, T, H, \u00D8 and \u03C6 take a diameter in mm; # an "
                                         "ASTM bar size%1.")
                              .arg(units_ == UnitSystem::UsCustomary
                                       ? QStringLiteral(", with its area in in\u00B2 (A615)")
                                       : QString()),
                          this);
  hint->setObjectName(QStringLiteral("hint"));
  hint->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  put_ = buttons->button(QDialogButtonBox::Ok);
  put_->setText(QStringLiteral("&Put in box"));
  put_->setAccessibleDescription(QStringLiteral("put the area in %1").arg(quantity));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("&Bars:"), bars_);
  form->addRow(QStringLiteral("Area:"), area_);
  form->addRow(QString(), layers_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(hint);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void BarEntryDialog::setDesignation(const QString& designation) {
  bars_->setText(designation);
  bars_->selectAll();
}

QString BarEntryDialog::designation() const {
  return bars_->text();
}

QString BarEntryDialog::boxText() const {
  return areaMm2_ ? qText(numberToBoxText(*areaMm2_)) : QString();
}

void BarEntryDialog::showArea() {
  areaMm2_.reset();
  if (bars_->text().trimmed().isEmpty()) {
    area_->clear();
    layers_->clear();
  } else {
    const BarDesignationRead read =
        readBarDesignation(bars_->text().toStdString(), barTable(units_));
    if (read.problem == BarProblem::None) {
      areaMm2_ = read.designation.totalArea;
      // The box is in SI whatever the view's units: the mm² it takes come last.
      const std::string mm2 = barAreaText(*areaMm2_);
      area_->setText(units_ == UnitSystem::Si
                         ? qText(mm2)
                         : qText(QuantityWriter(units_).areaText(*areaMm2_) + " = " + mm2));
      layers_->setText(qText(barLayersText(read.designation)));
    } else {
      area_->setText(qText(read.message));
      layers_->clear();
    }
  }
  put_->setEnabled(areaMm2_.has_value());
}

void addBarEntry(QMenu& menu, QLineEdit* box, UnitSystem units) {
  QAction* action = menu.addAction(QStringLiteral("Enter bars\u2026"));
  action->setObjectName(QStringLiteral("enterBars"));
  QObject::connect(action, &QAction::triggered, box, [box, units] { openBarEntry(box, units); });
}

}  // namespace tbeam
