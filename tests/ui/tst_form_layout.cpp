#include "tests/ui/qt_test_main.h"

class FormLayoutTest : public QObject {
  Q_OBJECT
};

TBEAM_QTEST_MAIN(FormLayoutTest)
#include "tst_form_layout.moc"
