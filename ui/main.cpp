#include <QApplication>

#include "ui/form_t.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  tbeam::formT window;
  window.show();
  return QApplication::exec();
}
