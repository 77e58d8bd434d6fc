#include <QApplication>

#include "ui/form_t.h"
#include "ui/program_icon.h"

int main(int argc, char** argv) {
  // The layout is measured in points and twips at 96 dots per inch.
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tbeam"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tbeam"));
  QApplication::setWindowIcon(tbeam::programIcon());

  tbeam::formT window;  // reads and writes default.txt in the current folder
  window.show();
  return QApplication::exec();
}
