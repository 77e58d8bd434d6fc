#include "report/quantity_text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/unit_factors.h"
#include "report/substitution.h"
#include "text/box_text.h"
#include "text/fixed_text.h"

namespace tbeam {

namespace {

constexpr int kHundredths = 2;
constexpr int kThousandths = 3;
constexpr int kUsLengthInputDecimals = 4;  // a sixteenth of an inch is 0.0625
constexpr int kUsStrengthInputDecimals = 2;
constexpr int kSiLongInputDecimals = 4;
constexpr double kSiInputCloseness = 1e-6;

const QuantityWriter kSi;

}  // namespace

int QuantityWriter::decimals(Quantity quantity) const {
  const bool inches = quantity == Quantity::Length || quantity == Quantity::Area;
  return units_ == UnitSystem::UsCustomary && inches ? kThousandths : kHundredths;
}

int QuantityWriter::inputDecimals(Quantity quantity) const {
  return quantity == Quantity::Strength ? kUsStrengthInputDecimals : kUsLengthInputDecimals;
}

std::string QuantityWriter::inputNumber(double si, Quantity quantity) const {
  if (units_ == UnitSystem::Si) {
    // As typed; a depth or an area worked out from bars (d = 431.913431269675) to four
    // decimals, which keep its first seven digits. Moments and strengths stay as typed.
    std::string typed = numberToBoxText(si);
    if (quantity != Quantity::Length && quantity != Quantity::Area) {
      return typed;
    }
    std::string fourDecimals = trimmedText(si, kSiLongInputDecimals);
    const double printed = printedNumber(fourDecimals);
    const bool close = std::fabs(printed - si) <= kSiInputCloseness * std::fabs(si);
    return close && fourDecimals.size() < typed.size() ? fourDecimals : typed;
  }
  return trimmedText(shown(si, quantity), inputDecimals(quantity));
}

std::string QuantityWriter::inputText(double si, Quantity quantity) const {
  return withUnit(inputNumber(si, quantity), quantity);
}

std::string QuantityWriter::number(double si, Quantity quantity) const {
  return fixedText(shown(si, quantity), decimals(quantity));
}

std::string QuantityWriter::withUnit(std::string number, Quantity quantity) const {
  number += ' ';
  number += unit(quantity);
  return number;
}

std::string QuantityWriter::lengthNumber(double mm) const {
  return number(mm, Quantity::Length);
}
std::string QuantityWriter::lengthText(double mm) const {
  return withUnit(lengthNumber(mm), Quantity::Length);
}
std::string QuantityWriter::areaNumber(double mm2) const {
  return number(mm2, Quantity::Area);
}
std::string QuantityWriter::areaText(double mm2) const {
  return withUnit(areaNumber(mm2), Quantity::Area);
}
std::string QuantityWriter::stressNumber(double MPa) const {
  return number(MPa, Quantity::Stress);
}
std::string QuantityWriter::stressText(double MPa) const {
  return withUnit(stressNumber(MPa), Quantity::Stress);
}
std::string QuantityWriter::forceNumber(double newtons) const {
  return number(newtons, Quantity::Force);
}
std::string QuantityWriter::forceText(double newtons) const {
  return withUnit(forceNumber(newtons), Quantity::Force);
}
std::string QuantityWriter::momentNumber(double kNm) const {
  return number(kNm, Quantity::Moment);
}
std::string QuantityWriter::momentText(double kNm) const {
  return withUnit(momentNumber(kNm), Quantity::Moment);
}

// In N in SI, where a balance's imbalance is a small part of a newton.
std::string QuantityWriter::imbalanceText(double newtons) const {
  const bool si = units_ == UnitSystem::Si;
  const double value = si ? newtons : shown(newtons, Quantity::Force);
  const std::string unit = si ? "N" : std::string(this->unit(Quantity::Force));
  return value == 0 ? "0 " + unit : scientificText(value, 2) + " " + unit;
}

std::string QuantityWriter::systemText() const {
  return units_ == UnitSystem::Si ? "SI: mm, mm², MPa, kN, kN-m"
                                  : "US customary: in, in², psi (f'c, fy, Es), ksi, kip, kip-ft";
}

std::string inputText(double value) {
  return kSi.inputNumber(value, Quantity::Length);
}

std::string lengthNumber(double mm) {
  return kSi.lengthNumber(mm);
}
std::string lengthText(double mm) {
  return kSi.lengthText(mm);
}
std::string areaText(double mm2) {
  return kSi.areaText(mm2);
}
std::string stressNumber(double MPa) {
  return kSi.stressNumber(MPa);
}
std::string stressText(double MPa) {
  return kSi.stressText(MPa);
}
std::string forceNumber(double newtons) {
  return kSi.forceNumber(newtons);
}
std::string forceText(double newtons) {
  return kSi.forceText(newtons);
}
std::string momentNumber(double kNm) {
  return kSi.momentNumber(kNm);
}
std::string momentText(double kNm) {
  return kSi.momentText(kNm);
}
std::string momentNmmText(double Nmm) {
  return fixedText(Nmm, 0) + " N-mm";
}
std::string strainText(double strain) {
  return fixedText(strain, 6);
}

std::string factorText(double factor) {
  std::string text = fixedText(factor, 4);
  if (text.find('.') == std::string::npos || text.find('e') != std::string::npos) {
    return text;
  }
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') {
    text.pop_back();
  }
  return text;
}

// Three decimals for the transition line; 0.90 and 0.65 as the code writes them.
std::string phiText(double phi) {
  std::string text = fixedText(phi, 3);
  if (text.back() == '0') {
    text.pop_back();
  }
  return text;
}

std::string imbalanceText(double newtons) {
  return kSi.imbalanceText(newtons);
}

bool isUnitWord(std::string_view word) {
  while (!word.empty() && std::string_view(",;:.)").find(word.back()) != std::string_view::npos) {
    word.remove_suffix(1);
  }
  constexpr std::array<std::string_view, 14> kUnits = {"mm",  "mm²",  "kN",     "kN-m",  "MPa",
                                                       "N",   "N-mm", "in",     "in²",   "psi",
                                                       "ksi", "kip",  "kip-ft", "kip/in"};
  return std::find(kUnits.begin(), kUnits.end(), word) != kUnits.end();
}

bool keepsWithWordBefore(std::string_view before, std::string_view word) {
  if (!isUnitWord(word)) {
    return false;
  }
  const bool englishWord = word.substr(0, 2) == "in" && word.substr(0, 3) != "in²";
  return !englishWord || (!before.empty() && before.back() >= '0' && before.back() <= '9');
}

}  // namespace tbeam
