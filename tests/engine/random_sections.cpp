#include "tests/engine/random_sections.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/unit_factors.h"

namespace tbeam::test {

namespace {

double hostileValue(std::mt19937_64& random) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> exponent(-320, 308);
  switch (kind(random)) {
    case 0:
      return 0;
    case 1:
      return -std::pow(10.0, exponent(random));
    case 2:
      return std::numeric_limits<double>::max();
    default:
      return std::pow(10.0, exponent(random));
  }
}

// Values that end a solve in a way of their own when they stand for any one input.
double specialValue(std::mt19937_64& random) {
  constexpr double kSpecial[] = {0,
                                 -0.0,
                                 -400,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::denorm_min(),
                                 2 * std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::max(),
                                 -std::numeric_limits<double>::max(),
                                 1e-300,
                                 1e300};
  return kSpecial[std::uniform_int_distribution<std::size_t>(0, std::size(kSpecial) - 1)(random)];
}

// Strengths at and beside the limits of the profiles' β1 tables, in MPa.
double strengthAtALimit(std::mt19937_64& random) {
  constexpr double kLimits[] = {28, 30, 55, 58, 4000 * kMPaPerPsi, 8000 * kMPaPerPsi};
  const double limit = kLimits[std::uniform_int_distribution<std::size_t>(0, 5)(random)];
  switch (std::uniform_int_distribution<int>(0, 2)(random)) {
    case 0:
      return std::nextafter(limit, 0.0);
    case 1:
      return std::nextafter(limit, 100.0);
    default:
      return limit;
  }
}

// Every length times k and every area times k squared.
SectionInputs scaled(SectionInputs s, double k) {
  for (const std::size_t length : {0, 1, 2, 3, 5}) {
    s[length] *= k;
  }
  s[4] *= k * k;
  s[6] *= k * k;
  return s;
}

}  // namespace

SectionInputs sectionOfAnyRegime(std::mt19937_64& random) {
  SectionInputs s = ordinarySection(random);
  const auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  std::uniform_int_distribution<std::size_t> anyInput(0, kInputCount - 1);
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0:
      return s;
    case 1:
      return hostileSection(random);
    case 2:
      s[anyInput(random)] = specialValue(random);
      return s;
    case 3:
      s[anyInput(random)] = hostileValue(random);
      return s;
    case 4:
      return scaled(s, std::pow(10.0, uniform(-150, 150)));
    case 5:
      s[8] = strengthAtALimit(random);
      return s;
    case 6:
      s[3] = s[5] / 2;  // the first trial depth
      return s;
    case 7:
      // Steel that pulls and pushes As·fy at every depth, and little or no concrete.
      s[7] = -uniform(1, 600);
      s[8] = uniform(0, 1) < 0.5 ? 0 : uniform(0, 1e-6);
      s[4] = s[6] * uniform(0.999999, 1.000001);
      s[3] = uniform(0, 1) < 0.5 ? 0 : s[3];
      return s;
    case 8:
      s[8] = 0;  // no concrete
      return s;
    default:
      s[4] = 0;  // no steel
      s[6] = 0;
      return s;
  }
}

SectionInputs hostileSection(std::mt19937_64& random) {
  SectionInputs inputs;
  for (double& value : inputs) {
    value = hostileValue(random);
  }
  return inputs;
}

SectionInputs ordinarySection(std::mt19937_64& random) {
  auto between = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const double bw = between(150, 500);
  // Braced lists are evaluated in order, so the draws come in the order of the inputs.
  return {bw + between(0, 1500), between(60, 200),  bw,
          between(30, 80),       between(0, 3000),  between(250, 1200),
          between(200, 8000),    between(240, 550), between(15, 70)};
}

}  // namespace tbeam::test
