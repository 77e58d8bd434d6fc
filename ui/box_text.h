#pragma once

#include <string>
#include <string_view>

namespace tbeam {

std::string numberToBoxText(double value);
double boxTextToNumber(std::string_view text);
std::string resultText(double Mn);

}  // namespace tbeam
