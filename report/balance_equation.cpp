#include "report/balance_equation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "report/quantity_text.h"
#include "report/step_numbers.h"
#include "report/substitution.h"

namespace tbeam {

namespace {

constexpr int kFewestDecimals = 1;
constexpr int kMostDecimals = 8;
constexpr int kMostCombinedDecimals = 15;

using S = Substitution;

// How a force of the balance depends on c: k·c (the concrete's part that grows with the
// block), k (a constant force) or k·(c − x)/c, k·(x − c)/c (an elastic layer at depth x).
enum class Shape { Linear, Constant, Elastic };

struct Term {
  bool compression;
  Shape shape;
  std::string depth;     // x of an elastic layer, as the inputs show it
  std::string symbols;   // "A's·Es·0.003·(c − d')/c"
  std::string name;      // the constant k: "A's·Es·0.003"
  Substitution factors;  // its numbers: 200 × 200000 × 0.003
  const char* unit;      // of k

  double depthValue() const { return depth.empty() ? 0 : printedNumber(depth); }
};

// The terms' numbers and units: forces in N or kip, from strengths in MPa or psi.
struct TermNumbers {
  StepNumbers n;
  const CodeProfile& profile;

  S force(S product) const { return n.strengthAreaToBalanceForce(std::move(product)); }
  S steelFactor(double area) const {
    return force(n.inputArea(area) * n.strengthConstant(profile.Es) *
                 S::exact(kConcreteCrushingStrain));
  }
  std::string depth(double mm) const { return n.writer().inputNumber(mm, Quantity::Length); }
  const char* forceUnit() const { return n.balanceForceUnit(); }
  const char* perLength() const { return n.balanceForcePerLengthUnit(); }
};

void concreteTerms(std::vector<Term>& terms, const SectionRecord& s, const AnalysisValues& v,
                   const TermNumbers& t) {
  const StepNumbers& n = t.n;
  const S beta1 = S::trimmed(v.beta1, 4);
  const S stress = S::exact(0.85) * n.inputStrength(s.fc);
  if (!v.block.reachesWeb) {
    terms.push_back({true,
                     Shape::Linear,
                     {},
                     "0.85·f'c·bf·β1·c",
                     "0.85·f'c·bf·β1",
                     t.force(stress * n.inputLength(s.bf) * beta1),
                     t.perLength()});
    return;
  }
  terms.push_back({true,
                   Shape::Constant,
                   {},
                   "0.85·f'c·(bf − bw)·hf",
                   "0.85·f'c·(bf − bw)·hf",
                   t.force(stress * S::grouped(n.inputLength(s.bf) - n.inputLength(s.bw)) *
                           n.inputLength(s.hf)),
                   t.forceUnit()});
  terms.push_back({true,
                   Shape::Linear,
                   {},
                   "0.85·f'c·bw·β1·c",
                   "0.85·f'c·bw·β1",
                   t.force(stress * n.inputLength(s.bw) * beta1),
                   t.perLength()});
}

void compressionSteelTerm(std::vector<Term>& terms, const SectionRecord& s,
                          const CompressionSteel& layer, const TermNumbers& t) {
  if (layer.yielded) {
    terms.push_back({layer.compressed,
                     Shape::Constant,
                     {},
                     "A's·fy",
                     "A's·fy",
                     t.force(t.n.inputArea(s.AsPrime) * t.n.inputStrength(s.fy)),
                     t.forceUnit()});
  } else {
    terms.push_back({layer.compressed, Shape::Elastic, t.depth(s.dPrime),
                     layer.compressed ? "A's·Es·0.003·(c − d')/c" : "A's·Es·0.003·(d' − c)/c",
                     "A's·Es·0.003", t.steelFactor(s.AsPrime), t.forceUnit()});
  }
}

std::vector<Term> balanceTerms(const SectionRecord& s, const AnalysisValues& v,
                               const TermNumbers& t) {
  std::vector<Term> terms;
  concreteTerms(terms, s, v, t);
  if (v.compression) {
    compressionSteelTerm(terms, s, *v.compression, t);
  }
  if (s.As != 0) {
    if (v.tension.yielded) {
      terms.push_back({false,
                       Shape::Constant,
                       {},
                       "As·fy",
                       "As·fy",
                       t.force(t.n.inputArea(s.As) * t.n.inputStrength(s.fy)),
                       t.forceUnit()});
    } else {
      terms.push_back({false, Shape::Elastic, t.depth(s.d), "As·Es·0.003·(d − c)/c", "As·Es·0.003",
                       t.steelFactor(s.As), t.forceUnit()});
    }
  }
  return terms;
}

std::string regimeWords(const AnalysisValues& v) {
  std::string words =
      v.block.reachesWeb ? "the block in the web (a > hf)" : "the block within the flange (a ≤ hf)";
  if (v.compression) {
    const CompressionSteel& layer = *v.compression;
    words +=
        layer.compressed ? ", A's above the axis and " : ", A's on or below it, stretched and ";
    words += layer.yielded ? "yielded" : "elastic";
  }
  return words + ", As " + (v.tension.yielded ? "yielded" : "elastic");
}

// One side of the balance, its terms joined by " + ".
template <typename Text>
std::string side(const std::vector<Term>& terms, bool compression, Text text) {
  std::string joined;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (terms[i].compression == compression) {
      joined += (joined.empty() ? "" : " + ") + text(i);
    }
  }
  return joined.empty() ? "0" : joined;
}

// The coefficients of A·c² + B·c + C = 0 as printed, and their texts.
struct Polynomial {
  double A = 0, B = 0, C = 0;
  std::string a, b, cText;
};

int decimalsOf(const std::string& text) {
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

bool anyElastic(const std::vector<Term>& terms) {
  return std::any_of(terms.begin(), terms.end(),
                     [](const Term& t) { return t.shape == Shape::Elastic; });
}

// Gathers ΣC − ΣT = 0 from the constants as printed: times c where a layer is elastic, a
// quadratic; else a line, its terms a power lower.
Polynomial gathered(const std::vector<Term>& terms, const std::vector<std::string>& constants) {
  const bool timesC = anyElastic(terms);
  Polynomial p;
  std::array<int, 3> decimals{};  // of A, B and C
  const auto add = [&](std::size_t power, double value, int valueDecimals) {
    std::array<double*, 3> coefficient = {&p.A, &p.B, &p.C};
    *coefficient[power] += value;
    decimals[power] = std::max(decimals[power], valueDecimals);
  };
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const double k = printedNumber(constants[i]);
    const int kDecimals = decimalsOf(constants[i]);
    const std::size_t shift = timesC ? 0 : 1;
    switch (terms[i].shape) {
      case Shape::Linear:
        add(0 + shift, k, kDecimals);
        break;
      case Shape::Constant:
        add(1 + shift, terms[i].compression ? k : -k, kDecimals);
        break;
      case Shape::Elastic:
        add(1, k, kDecimals);
        add(2, -k * terms[i].depthValue(), kDecimals + decimalsOf(terms[i].depth));
        break;
    }
  }
  p.a = trimmedText(p.A, std::min(decimals[0], kMostCombinedDecimals));
  p.b = trimmedText(p.B, std::min(decimals[1], kMostCombinedDecimals));
  p.cText = trimmedText(p.C, std::min(decimals[2], kMostCombinedDecimals));
  p.A = printedNumber(p.a);
  p.B = printedNumber(p.b);
  p.C = printedNumber(p.cText);
  return p;
}

std::string polynomialText(const Polynomial& p) {
  std::string text;
  const auto add = [&text](double value, const std::string& number, const char* power) {
    if (value == 0) {
      return;
    }
    const bool negative = number.front() == '-';
    const std::string magnitude = negative ? number.substr(1) : number;
    text += text.empty() ? (negative ? "−" : "") : (negative ? " − " : " + ");
    text += magnitude + power;
  };
  add(p.A, p.a, "·c²");
  add(p.B, p.b, "·c");
  add(p.C, p.cText, "");
  return (text.empty() ? "0" : text) + " = 0";
}

// The root of the printed polynomial nearest the solved c, as a formula of its numbers;
// empty where the polynomial does not depend on c.
std::optional<Substitution> rootFormula(const Polynomial& p, double c) {
  if (p.A == 0 && p.B == 0) {
    return std::nullopt;
  }
  // 0 − x, so that a zero reads 0 and not −0.
  if (p.A == 0) {
    return S::exact(0 - p.C) / S::exact(p.B);
  }
  if (p.C == 0) {
    return S::exact(0 - p.B) / S::exact(p.A);
  }
  if (p.B == 0) {
    return S::squareRoot(S::exact(0 - p.C) / S::exact(p.A));
  }
  const S square = S::squared(S::exact(std::fabs(p.B)));
  const S product = S::exact(4) * S::exact(std::fabs(p.A)) * S::exact(std::fabs(p.C));
  const S root = S::squareRoot(p.A * p.C < 0 ? square + product : square - product);
  const S twiceA = S::grouped(S::exact(2) * S::exact(p.A));
  const S plus = S::grouped(S::exact(-p.B) + root) / twiceA;
  const S minus = S::grouped(S::exact(-p.B) - root) / twiceA;
  return std::fabs(plus.printedValue(0) - c) <= std::fabs(minus.printedValue(0) - c) ? plus : minus;
}

std::string numbersText(const Term& term, const std::string& k) {
  const std::string& x = term.depth;
  switch (term.shape) {
    case Shape::Linear:
      return k + "·c";
    case Shape::Constant:
      return k;
    case Shape::Elastic:
      break;
  }
  return k + (term.compression ? "·(c − " + x + ")/c" : "·(" + x + " − c)/c");
}

struct Gathering {
  std::vector<std::string> constants;
  Polynomial polynomial;
  std::optional<Substitution> root;
  bool reproduces = false;
};

// The constants with the fewest decimals for which the printed polynomial's root gives c.
Gathering gathering(const std::vector<Term>& terms, const AnalysisValues& v,
                    const QuantityWriter& writer) {
  Gathering g;
  for (int decimals = kFewestDecimals; decimals <= kMostDecimals; ++decimals) {
    g.constants.clear();
    for (const Term& term : terms) {
      g.constants.push_back(withMinusSign(trimmedText(term.factors.value(), decimals)));
    }
    g.polynomial = gathered(terms, g.constants);
    g.root = rootFormula(g.polynomial, v.c);
    g.reproduces = g.root && givesPrinted(g.root->printedValue(0), writer.lengthNumber(v.c));
    if (g.reproduces) {
      break;
    }
  }
  return g;
}

}  // namespace

std::vector<std::string> balanceEquationLines(const SectionRecord& s, const AnalysisValues& v,
                                              const CodeProfile& profile, UnitSystem units) {
  const TermNumbers termNumbers{StepNumbers(units), profile};
  const QuantityWriter& writer = termNumbers.n.writer();
  const std::string c = writer.lengthText(v.c);
  const std::vector<Term> terms = balanceTerms(s, v, termNumbers);
  std::vector<std::string> lines = {"ΣC = ΣT with " + regimeWords(v) + ":"};
  lines.push_back(side(terms, true, [&](std::size_t i) { return terms[i].symbols; }) + " = " +
                  side(terms, false, [&](std::size_t i) { return terms[i].symbols; }));
  const bool finite = std::all_of(terms.begin(), terms.end(), [](const Term& term) {
    return std::isfinite(term.factors.value());
  });
  if (!finite) {
    lines.push_back("Its constants overflow a double here: c = " + c + " is the bisection's");
    return lines;
  }
  const Gathering g = gathering(terms, v, writer);
  const Polynomial& p = g.polynomial;
  if (!std::isfinite(p.A) || !std::isfinite(p.B) || !std::isfinite(p.C)) {
    lines.push_back("Its gathered coefficients overflow a double here: c = " + c +
                    " is the bisection's");
    return lines;
  }
  for (std::size_t i = 0; i < terms.size(); ++i) {
    lines.push_back(terms[i].name + " = " + reproducingText(terms[i].factors, g.constants[i]) +
                    " = " + g.constants[i] + " " + terms[i].unit);
  }
  const auto numbers = [&](std::size_t i) { return numbersText(terms[i], g.constants[i]); };
  lines.push_back(side(terms, true, numbers) + " = " + side(terms, false, numbers));
  lines.push_back((anyElastic(terms) ? "Times c, gathered: " : "Gathered: ") +
                  polynomialText(g.polynomial));
  if (!g.root) {
    lines.push_back("The balance does not depend on c here: c = " + c + " is the bisection's");
  } else if (!std::isfinite(g.root->printedValue(0))) {
    lines.push_back("c = " + c +
                    " by bisection; the root of these coefficients overflows a double");
  } else if (!g.reproduces) {
    lines.push_back("c = " + c + " by bisection; the printed root is " + g.root->text(0) + " = " +
                    trimmedText(g.root->printedValue(0), 4) + " " +
                    std::string(writer.unit(Quantity::Length)));
  } else {
    lines.push_back("c = " + g.root->text(0) + " = " + c);
  }
  return lines;
}

}  // namespace tbeam
