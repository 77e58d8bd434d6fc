#include "ui/form_t.h"

namespace tbeam {

formT::formT(QWidget* parent) : QWidget(parent) {}

}  // namespace tbeam
