#pragma once

#include <string>
#include <vector>

#include "engine/section_record.h"
#include "tests/cli/run_program.h"
#include "text/number_text.h"

// tbeam-calc as built, for the tests that run it (TBEAM_CALC_PROGRAM names it).
namespace tbeam::test {

inline const std::string kCalcProgram = TBEAM_CALC_PROGRAM;

inline ProgramRun calc(const std::vector<std::string>& arguments, const std::string& in = {}) {
  return runProgram(kCalcProgram, arguments, in);
}

// The nine inputs as arguments, each in the text that reads back as the same double.
inline std::vector<std::string> argumentsOf(const SectionInputs& inputs) {
  std::vector<std::string> arguments;
  for (const double x : inputs) {
    char text[kNumberTextCapacity];
    arguments.emplace_back(text, writeNumber(text, x));
  }
  return arguments;
}

}  // namespace tbeam::test
