#pragma once

#include <span>
#include <string_view>

namespace tbeam {

inline constexpr int kExitSolved = 0;
inline constexpr int kExitNotAllSolved = 1;
inline constexpr int kExitTrouble = 2;       // a usage error, an unreadable input, a failed write
inline constexpr int kExitChecksFailed = 3;  // every row solved, some failed a check of its moments

// The whole of tbeam-calc on standard input, output and error; returns the exit status.
int runCalc(std::span<const std::string_view> arguments);

}  // namespace tbeam
