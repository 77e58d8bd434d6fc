#include "ui/box_text.h"

namespace tbeam {

std::string numberToBoxText(double) { return {}; }
double boxTextToNumber(std::string_view) { return 0; }
std::string resultText(double) { return {}; }

}  // namespace tbeam
