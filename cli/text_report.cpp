#include "cli/text_report.h"

#include <string>
#include <utility>
#include <vector>

#include "report/calculation_sheet.h"
#include "report/plain_text.h"
#include "report/sheet_stamp.h"
#include "text/text_join.h"

namespace tbeam {

std::string textReport(const Calculation& calculation, std::string_view source) {
  std::vector<std::string> notes;
  if (!source.empty()) {
    notes.push_back(joined({"Section from ", source}));
  }
  // The solver's count, not a step of the calculation: tbeam-calc's own line.
  if (const int passes = calculation.result.passes; passes > 0) {
    notes.push_back(joined({"Bisection passes: ", std::to_string(passes)}));
  }
  const SheetStamp stamp{"tbeam-calc", TBEAM_VERSION, {}, std::move(notes)};
  return sheetPlainText(calculationSheet(calculation), stamp, kTerminalWidth);
}

}  // namespace tbeam
