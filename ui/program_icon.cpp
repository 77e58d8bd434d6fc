#include "ui/program_icon.h"

#include <QIcon>
#include <QImage>

namespace tbeam {

QImage programIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QIcon programIcon() {
  QIcon icon;
  for (const int size : {16, 32}) {
    icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
  }
  return icon;
}

}  // namespace tbeam
