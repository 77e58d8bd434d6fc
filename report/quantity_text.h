#pragma once

#include <string>
#include <string_view>

#include "report/sheet_units.h"

// How the calculation sheet writes each kind of quantity: its decimals and its unit, in
// one place, so that a step, a table and the tooltip never write one value two ways. A
// "Number" function gives the figure alone, for a substitution or a table column whose
// heading names the unit; a "Text" function gives it with its unit. Every value comes in
// the SI unit the engine gives (mm, mm², MPa, N, kN-m) and is converted here, once, into
// the units the sheet is written in. Locale-independent.
namespace tbeam {

class QuantityWriter {
 public:
  explicit constexpr QuantityWriter(UnitSystem units = UnitSystem::Si) : units_(units) {}
  UnitSystem units() const { return units_; }

  // The quantity's unit, and an SI value in it: "mm" or "in", 48.11384589993395 / 25.4.
  std::string_view unit(Quantity quantity) const { return unitSymbol(quantity, units_); }
  double shown(double si, Quantity quantity) const { return shownValue(si, quantity, units_); }
  // The decimals a computed value of the quantity is written with: two, but three for
  // inches and square inches (a hundredth of an inch is a quarter of a millimetre).
  int decimals(Quantity quantity) const;

  // An input as the sheet shows it: in SI as its box shows it (400, 27.5, 750.125; a length
  // or an area of many digits, as bars give them, to four decimals); in US
  // units converted, with up to four decimals (lengths, areas) or two (psi).
  std::string inputNumber(double si, Quantity quantity) const;
  std::string inputText(double si, Quantity quantity) const;  // 400 MPa, 23.5 in
  int inputDecimals(Quantity quantity) const;  // in US units; SI inputs are shown whole

  std::string lengthNumber(double mm) const;  // 48.11; 1.894
  std::string lengthText(double mm) const;    // 48.11 mm; 1.894 in
  std::string areaNumber(double mm2) const;
  std::string areaText(double mm2) const;  // 315.00 mm²; 0.488 in²
  std::string stressNumber(double MPa) const;
  std::string stressText(double MPa) const;  // 21.25 MPa; 3.08 ksi
  std::string forceNumber(double newtons) const;
  std::string forceText(double newtons) const;  // 347.62 kN; 78.15 kip
  std::string momentNumber(double kNm) const;
  std::string momentText(double kNm) const;         // 168.30 kN-m; 124.13 kip-ft
  std::string imbalanceText(double newtons) const;  // 6.0e-05 N; 1.3e-08 kip

  // "SI: mm, mm², MPa, kN, kN-m", or the US customary units likewise.
  std::string systemText() const;

 private:
  std::string number(double si, Quantity quantity) const;
  std::string withUnit(std::string number, Quantity quantity) const;

  UnitSystem units_;
};

// The writers in SI, for the faces that write nothing else.
std::string inputText(double value);  // an input as its box shows it: 400, 27.5, 750.125

std::string lengthNumber(double mm);  // two decimals: 48.11
std::string lengthText(double mm);    // 48.11 mm
std::string areaText(double mm2);     // 315.00 mm²
std::string stressNumber(double MPa);
std::string stressText(double MPa);       // 21.25 MPa
std::string forceNumber(double newtons);  // in kN, two decimals: 347.62
std::string forceText(double newtons);    // 347.62 kN
std::string momentNumber(double kNm);
std::string momentText(double kNm);     // 168.30 kN-m
std::string momentNmmText(double Nmm);  // whole: 168296357 N-mm
std::string strainText(double strain);  // six decimals: 0.025058
std::string factorText(double factor);  // up to four decimals, no trailing zeros: 0.85, 0.8143
std::string phiText(double phi);        // 0.90, 0.65, 0.673
std::string imbalanceText(double newtons);

// Whether a word of the sheet's text is one of the units above in either system, a comma,
// colon, full stop or closing bracket after it allowed: a renderer keeps it on the line of
// the word before.
bool isUnitWord(std::string_view word);  // tiny, so with an exponent: 6.0e-05 N, 0 N

// Whether word is a unit that stays with the word before it: any unit, but "in" only after
// a number ("23.5 in"), for elsewhere it is the English word.
bool keepsWithWordBefore(std::string_view before, std::string_view word);

}  // namespace tbeam
