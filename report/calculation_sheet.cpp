#include "report/calculation_sheet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "report/demand_words.h"
#include "report/profile_words.h"
#include "report/quantity_text.h"
#include "report/result_summary.h"
#include "report/scope_words.h"
#include "report/sheet_steps.h"
#include "report/sheet_summary.h"
#include "report/sheet_words.h"

namespace tbeam {

namespace {

constexpr std::size_t kDField = 5;  // d, in the inputs' canonical order

// The note beside an input that is refused (the solver's reason) or outside the code's scope.
std::string inputNote(std::size_t field, double value, const Calculation& calculation) {
  const SectionAnalysis& analysis = calculation.analysis;
  if (analysis.values) {
    return scopeInputNote(field, analysis.values->scope, *analysis.profile);
  }
  if (analysis.reason == kReasonNotFinite && !std::isfinite(value)) {
    return "not accepted: not a finite number";
  }
  if (analysis.reason == kReasonDNotPositive && field == kDField) {
    return "not accepted: must be greater than 0";
  }
  return "";
}

struct InputRow {
  const char* quantity;
  const char* symbol;
  Quantity kind;
};

SheetPart inputsPart(const Calculation& calculation) {
  using Q = Quantity;
  static constexpr std::array<InputRow, kInputCount> kRows = {{
      {"Width of the flange", "bf", Q::Length},
      {"Thickness of the flange", "hf", Q::Length},
      {"Width of the web", "bw", Q::Length},
      {"Depth of the compression steel", "d'", Q::Length},
      {"Area of the compression steel", "A's", Q::Area},
      {"Effective depth (to the tension steel)", "d", Q::Length},
      {"Area of the tension steel", "As", Q::Area},
      {"Yield strength of the steel", "fy", Q::Strength},
      {"Compressive strength of the concrete", "f'c", Q::Strength},
  }};
  const QuantityWriter writer(calculation.units);
  const SectionInputs inputs = inputsOf(calculation.section);
  SheetTable table;
  table.header = {"Quantity", "Symbol", "Value", "Unit"};
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < kInputCount; ++i) {
    const InputRow& row = kRows[i];
    table.rows.push_back({row.quantity, row.symbol, writer.inputNumber(inputs[i], row.kind),
                          std::string(writer.unit(row.kind))});
    notes.push_back(inputNote(i, inputs[i], calculation));
  }
  if (std::any_of(notes.begin(), notes.end(), [](const std::string& n) { return !n.empty(); })) {
    table.header.push_back("Note");
    for (std::size_t i = 0; i < kInputCount; ++i) {
      table.rows[i].push_back(notes[i]);
    }
  }
  SheetPart part;
  part.title = "Inputs";
  part.table = std::move(table);
  return part;
}

// In US customary units, how the engine's SI values reach the sheet.
constexpr const char* kUsUnitsAssumption =
    "The program computes in SI units (mm, mm², MPa, N); each value is written here in US "
    "customary units, converted once with the exact factors 1 in = 25.4 mm and 1 lbf = "
    "4.4482216152605 N. An input is shown to four decimals (two in psi), and the numbers of a "
    "line are the converted values as printed.";

SheetPart assumptionsPart(const CodeProfile& profile, UnitSystem units) {
  SheetPart part;
  part.title = "Assumptions";
  part.bullets = {
      "Plane sections stay plane: strains vary linearly with depth (ACI 318-19 22.2.1.2).",
      "The concrete crushes at the top fibre at a strain of εcu = 0.003 (22.2.2.1); concrete "
      "in tension carries nothing (22.2.2.2).",
      "The concrete stress is a rectangular block of 0.85 f'c over the depth a = β1·c "
      "(22.2.2.4.1); the block follows the T shape once it is deeper than the flange.",
      beta1RuleSentence(profile),
      "Both steel layers are elastic–perfectly plastic with " + steelModulusText(profile, units) +
          " and the one yield strength fy, in tension and in compression alike (20.2.2.1, "
          "20.2.2.2).",
      "The compression steel A's is compressed when it lies above the neutral axis (c > d') "
      "and stretched when it lies on or below it. The concrete its bars displace is not "
      "deducted from the block.",
      "The neutral axis is found by bisection between the top fibre and d until the forces "
      "balance to 0.0001 N (or as closely as a double can, relative to the forces); the "
      "steps give the balance of the solved regime as an equation in c, whose root is the "
      "same c.",
      "εt is taken at the extreme layer of steel in tension, at the solved depth: the tension "
      "steel at dt = d, or A's where it is stretched and lies deeper. Where no steel is in "
      "tension, the class, φ and 9.3.3.1 do not apply.",
      "The strain check is that of ACI 318-19 for members without spirals: εty = fy/Es "
      "(21.2.2.1), φ by Table 21.2.2, εt ≥ 0.004 for a beam (9.3.3.1); minimum steel by "
      "9.6.1.2 with the flange in compression, As,min = " +
          minimumSteelRuleText(profile) + ".",
      "Each line of the working reproduces with a calculator: its numbers, as printed, give "
      "its result as printed. A number is printed with as many more decimals than usual as "
      "that takes, so one value may show more decimals in one line than in another; the "
      "results are the program's own values, rounded.",
      "\"Under-reinforced Section\" and \"Over-reinforded Section\" are the program's own "
      "verdict: the block depth a against the balanced block depth ab.",
  };
  if (units == UnitSystem::UsCustomary) {
    part.bullets.push_back(kUsUnitsAssumption);
  }
  return part;
}

SheetPart scopePart(const Calculation& calculation, const AnalysisValues& v) {
  const CodeProfile& profile = *calculation.analysis.profile;
  SheetPart part;
  part.title = "Scope of the code";
  if (v.scope.empty()) {
    part.paragraphs = {withinScopeSentence(profile)};
    return part;
  }
  for (const ScopeIssue issue : v.scope.list()) {
    part.bullets.push_back(
        scopeIssueSentence(issue, calculation.section, profile, v, calculation.units));
  }
  part.paragraphs = {
      "The section lies outside the scope of ACI 318-19. It is solved as the program solves "
      "it, but φ and φMn are not valid: they are the code's only within its scope."};
  return part;
}

// --- Strains and forces by depth: what the diagrams show, as a table

struct DepthRow {
  double depth;
  std::vector<std::string> cells;
};

std::string withSense(const std::string& number, bool compressed) {
  return number + " " + forceSenseWord(compressed);
}

void concreteRows(std::vector<DepthRow>& rows, const ConcreteBlock& block,
                  const std::string& blockStress, const QuantityWriter& w) {
  if (block.parts) {
    rows.push_back({block.parts->flange.depth,
                    {"Concrete, flange overhangs Cf", w.lengthNumber(block.parts->flange.depth), "",
                     blockStress, withSense(w.forceNumber(block.parts->flange.force), true)}});
    rows.push_back({block.parts->web.depth,
                    {"Concrete, web Cw", w.lengthNumber(block.parts->web.depth), "", blockStress,
                     withSense(w.forceNumber(block.parts->web.force), true)}});
  }
  rows.push_back({block.yc,
                  {"Concrete block Cc", w.lengthNumber(block.yc), "", blockStress,
                   withSense(w.forceNumber(block.Cc), true)}});
}

std::vector<DepthRow> depthRows(const AnalysisValues& v, const QuantityWriter& w) {
  const std::string blockStress = withSense(w.stressNumber(v.block.stress), true);
  std::vector<DepthRow> rows;
  rows.push_back({0,
                  {"Top fibre", w.lengthNumber(0), signedStrainText(-kConcreteCrushingStrain),
                   blockStress, ""}});
  concreteRows(rows, v.block, blockStress, w);
  rows.push_back({v.a, {"Bottom of the block", w.lengthNumber(v.a), "", "", ""}});
  rows.push_back({v.c, {"Neutral axis", w.lengthNumber(v.c), strainText(0), "", ""}});
  if (v.compression) {
    const CompressionSteel& layer = *v.compression;
    rows.push_back({layer.depth,
                    {layer.compressed ? "Compression steel Cs" : "Compression steel T'",
                     w.lengthNumber(layer.depth), signedStrainText(-layer.epsSPrime),
                     withSense(w.stressNumber(std::fabs(layer.fsPrime)), layer.compressed),
                     withSense(w.forceNumber(std::fabs(layer.Cs)), layer.compressed)}});
  }
  const TensionSteel& steel = v.tension;
  rows.push_back(
      {steel.depth,
       {"Tension steel T", w.lengthNumber(steel.depth), signedStrainText(steel.epsS),
        withSense(w.stressNumber(steel.fs), false), withSense(w.forceNumber(steel.T), false)}});
  std::stable_sort(rows.begin(), rows.end(),
                   [](const DepthRow& x, const DepthRow& y) { return x.depth < y.depth; });
  return rows;
}

// "Depth (mm)": a heading with its column's unit.
std::string headingIn(const char* heading, const QuantityWriter& w, Quantity quantity) {
  return std::string(heading) + " (" + std::string(w.unit(quantity)) + ")";
}

SheetPart diagramsPart(const AnalysisValues& v, const QuantityWriter& w) {
  SheetPart part;
  part.title = "Strains, stresses and forces";
  part.paragraphs = {
      "Depths below the top fibre; the diagrams are to scale in depth, the section drawing "
      "shows the notation only."};
  part.figures = true;
  SheetTable table;
  table.header = {"At", headingIn("Depth", w, Quantity::Length), "Strain",
                  headingIn("Stress", w, Quantity::Stress), headingIn("Force", w, Quantity::Force)};
  for (DepthRow& row : depthRows(v, w)) {
    table.rows.push_back(std::move(row.cells));
  }
  part.table = std::move(table);
  return part;
}

std::string steelState(double strain, double stress, bool compressed, bool yielded,
                       const QuantityWriter& w) {
  return signedStrainText(strain) + ", " + w.stressText(stress) + " " + forceSenseWord(compressed) +
         ", " + yieldWord(yielded);
}

SheetPart resultsPart(const Calculation& calculation, const AnalysisValues& v) {
  const QuantityWriter w(calculation.units);
  SheetPart part;
  part.title = "Results";
  SheetTable table;
  table.header = {"Quantity", "Value"};
  table.rows = {
      {"Nominal moment Mn", w.momentText(v.Mn)},
      {"Failure condition", v.failureCondition},
      {"Neutral-axis depth c", w.lengthText(v.c)},
      {"Block depth a",
       w.lengthText(v.a) + (v.block.reachesWeb ? " (into the web)" : " (within the flange)")},
      {"Balanced block depth ab", w.lengthText(v.ab)},
      {"Tension steel", steelState(v.tension.epsS, v.tension.fs, false, v.tension.yielded, w)}};
  if (v.compression) {
    const CompressionSteel& layer = *v.compression;
    table.rows.push_back(
        {"Compression steel", steelState(-layer.epsSPrime, std::fabs(layer.fsPrime),
                                         layer.compressed, layer.yielded, w)});
  } else {
    table.rows.push_back({"Compression steel", "none (A's = 0)"});
  }
  if (calculation.demand) {
    for (std::vector<std::string>& row : demandResultRows(*calculation.demand, w.units())) {
      table.rows.push_back(std::move(row));
    }
  }
  part.table = std::move(table);
  return part;
}

CheckVerdict verdictOf(bool met) {
  return met ? CheckVerdict::Met : CheckVerdict::NotMet;
}

CheckVerdict verdictOf(CheckResult result) {
  switch (result) {
    case CheckResult::Met:
      return CheckVerdict::Met;
    case CheckResult::NotMet:
      return CheckVerdict::NotMet;
    case CheckResult::NotApplicable:
      break;
  }
  return CheckVerdict::NotApplicable;
}

std::vector<SheetCheck> checksOf(const Calculation& calculation, const AnalysisValues& v) {
  std::vector<SheetCheck> checks;
  if (calculation.demand) {
    checks.push_back(flexureSheetCheck(*calculation.demand));
  }
  checks.push_back({"εt ≥ 0.004", "9.3.3.1", verdictOf(v.strainCheck.strainLimit)});
  if (v.minimumSteel) {
    checks.push_back(
        {"As ≥ As,min = " + QuantityWriter(calculation.units).areaText(v.minimumSteel->AsMin),
         "9.6.1.2", verdictOf(v.minimumSteel->meetsAsMin)});
  }
  return checks;
}

// "the tension steel, dt = 450.00 mm", "A's, dt = d' = 500.00 mm", "none: …".
std::string extremeLayerText(const StrainCheck& check, const QuantityWriter& w) {
  switch (check.layer) {
    case ExtremeTensionLayer::TensionSteel:
      return "the tension steel, dt = " + w.lengthText(*check.dt);
    case ExtremeTensionLayer::CompressionSteel:
      return "A's, dt = d' = " + w.lengthText(*check.dt);
    case ExtremeTensionLayer::None:
      break;
  }
  return "none: no steel in tension";
}

SheetPart strainCheckPart(const AnalysisValues& v, const std::vector<SheetCheck>& checks,
                          const QuantityWriter& w) {
  const StrainCheck& check = v.strainCheck;
  const std::string notValid = v.designStrengthValid ? "" : " (not valid)";
  SheetPart part;
  part.title = "Strain check (ACI 318-19)";
  SheetTable table;
  table.header = {"Quantity", "Value"};
  table.rows = {
      {"Extreme layer of steel in tension", extremeLayerText(check, w)},
      {"Net tensile strain εt", epsTText(check)},
      {"Yield strain εty", strainText(check.epsTy)},
      {"Class (Table 21.2.2)", classWords(check)},
      {"Strength reduction factor φ", check.phi ? phiText(*check.phi) + notValid : "none"},
      {"Design moment φMn", check.phiMn ? w.momentText(*check.phiMn) + notValid : "none"}};
  for (const SheetCheck& each : checks) {
    table.rows.push_back({each.requirement + " (" + each.clause + ")", verdictText(each.verdict)});
  }
  part.table = std::move(table);
  if (v.underReinforced && check.strainLimit == CheckResult::NotMet) {
    part.paragraphs.push_back(
        "The program's verdict compares a with ab, which asks whether the tension steel "
        "yields. ACI 318-19 classes a beam by εt instead, and this one does not reach the "
        "0.004 that 9.3.3.1 asks of a beam.");
  }
  return part;
}

// The inputs and why there is nothing else: the solver refused the section, found no
// balance, or balanced it at a depth whose values no double holds.
void describeWithoutResult(CalculationSheet& sheet, const Calculation& calculation) {
  const std::string& reason = calculation.analysis.reason;
  const bool balanced = calculation.result.status == SolveStatus::Solved;
  sheet.outcome = (balanced ? "No analysis: " : "Not solved: ") + reason;
  SheetPart none;
  none.title = "Result";
  none.paragraphs = {
      (balanced ? "The section could not be analysed: " : "The section was not solved: ") + reason +
      ". There are no values to show."};
  if (calculation.demand) {
    none.paragraphs.push_back(
        "Mu = " +
        QuantityWriter(calculation.units).inputText(calculation.demand->Mu, Quantity::Moment) +
        " is not checked: a section that is not solved has no design strength.");
  }
  none.figures = true;  // the section drawing still shows what the inputs mean
  sheet.parts.push_back(std::move(none));
}

}  // namespace

const char* verdictText(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::Met:
      return "met";
    case CheckVerdict::NotMet:
      return "not met";
    case CheckVerdict::NotApplicable:
      break;
  }
  return "not applicable";
}

const char* verdictWord(CheckVerdict verdict) {
  switch (verdict) {
    case CheckVerdict::Met:
      return "OK";
    case CheckVerdict::NotMet:
      return "NOT OK";
    case CheckVerdict::NotApplicable:
      break;
  }
  return "not applicable";
}

CalculationSheet calculationSheet(const Calculation& calculation) {
  CalculationSheet sheet;
  sheet.title = "Calculation sheet";
  sheet.subject = calculation.demand
                      ? "T beam with double rebar: nominal moment, strain check and flexure "
                        "against Mu"
                      : "T beam with double rebar: nominal moment and strain check";
  sheet.titleBlock = titleFields(calculation);
  sheet.titleLine = titleLine(calculation);
  sheet.parts.push_back(inputsPart(calculation));
  sheet.parts.push_back(assumptionsPart(*calculation.analysis.profile, calculation.units));
  if (!calculation.analysis.values) {
    describeWithoutResult(sheet, calculation);
    sheet.summary = summaryLines(calculation, sheet);
    return sheet;
  }
  const AnalysisValues& v = *calculation.analysis.values;
  sheet.solved = true;
  sheet.checksSummary = checksSummary(calculation, v);
  sheet.passes = passesEveryCheck(v, sheet.checksSummary);
  if (std::optional<std::string> note = profileNote(calculation, v)) {
    sheet.summaryNotes.push_back(std::move(*note));
  }
  sheet.outcome = solvedOutcome(calculation, v, sheet.checksSummary);
  sheet.summary = summaryLines(calculation, sheet);
  sheet.checks = checksOf(calculation, v);
  const QuantityWriter writer(calculation.units);
  sheet.parts.push_back(scopePart(calculation, v));
  sheet.parts.push_back(diagramsPart(v, writer));
  sheet.parts.push_back(stepsPart(calculation, v));
  sheet.parts.push_back(resultsPart(calculation, v));
  sheet.parts.push_back(strainCheckPart(v, sheet.checks, writer));
  return sheet;
}

}  // namespace tbeam
