#include "tests/ui/qt_test_main.h"

class ProgramIconTest : public QObject {
  Q_OBJECT
};

TBEAM_QTEST_MAIN(ProgramIconTest)
#include "tst_program_icon.moc"
