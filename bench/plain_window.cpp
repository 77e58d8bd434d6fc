// A plain Qt window with the same kinds and number of controls as tbeam's, and nothing
// else: the yardstick for how fast tbeam's window appears.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Plain window"));
  window.setFixedSize(555, 391);
  auto* section = new QGroupBox(QStringLiteral("Section"), &window);
  section->setGeometry(364, 7, 180, 205);
  auto* material = new QGroupBox(QStringLiteral("Material"), &window);
  material->setGeometry(364, 217, 180, 71);
  auto* result = new QGroupBox(QStringLiteral("Momen Nominal (kN-m)"), &window);
  result->setGeometry(364, 294, 180, 85);
  for (int row = 0; row < 9; ++row) {
    QGroupBox* frame = row < 7 ? section : material;
    const int top = 21 + 25 * (row < 7 ? row : row - 7);
    (new QLabel(QStringLiteral("bf (mm)"), frame))->setGeometry(30, top, 45, 19);
    (new QLineEdit(QStringLiteral("750"), frame))->setGeometry(80, top, 89, 19);
  }
  (new QLabel(QStringLiteral("211.40"), result))->setGeometry(14, 21, 155, 36);
  (new QLabel(QStringLiteral("Under-reinforced Section"), result))->setGeometry(14, 63, 155, 15);
  (new QPushButton(QStringLiteral("RUN"), &window))->hide();
  window.show();
  return QApplication::exec();
}
