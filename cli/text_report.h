#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "report/calculation.h"

namespace tbeam {

// The width of tbeam-calc's one-section report.
inline constexpr std::size_t kTerminalWidth = 80;

// The calculation sheet of one section for a person to read, at 80 columns: the same
// sheet the window's view, PDF and copy show, stamped with tbeam-calc's name and version,
// where the section came from (source; nothing when it came from the arguments) and the
// passes the solver ran.
std::string textReport(const Calculation& calculation, std::string_view source);

}  // namespace tbeam
