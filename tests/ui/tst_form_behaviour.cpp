#include "tests/ui/qt_test_main.h"

class FormBehaviourTest : public QObject {
  Q_OBJECT
};

TBEAM_QTEST_MAIN(FormBehaviourTest)
#include "tst_form_behaviour.moc"
