#include "ui/notation_drawing.h"

#include <QPainter>

namespace tbeam {

void drawNotation(QPainter& painter) {
  painter.fillRect(0, 0, kNotationWidth, kNotationHeight, Qt::white);
}

}  // namespace tbeam
