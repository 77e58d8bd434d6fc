#include "tests/ui/qt_test_main.h"

class NotationDrawingTest : public QObject {
  Q_OBJECT
};

TBEAM_QTEST_MAIN(NotationDrawingTest)
#include "tst_notation_drawing.moc"
