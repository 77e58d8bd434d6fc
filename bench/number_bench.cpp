// Number writing, in nanoseconds a double: writeNumber against std::to_chars and against the
// writer it replaced (kept below, for this comparison only), on the doubles of tbeam-calc's
// CSV rows and on doubles of other kinds. Each writer appends to a buffer as the row writer
// does; every text is checked against the reference first. Exits 1 when writeNumber takes
// more than 0.89 of the old writer's time on the rows' doubles.
//
//   number_bench [SECTIONS]        default 200000 generated sections
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/moment_solver.h"
#include "engine/section_analysis.h"
#include "engine/section_record.h"
#include "text/number_text.h"

namespace {

// The writer as it was before the shortest digits became the project's own: whole numbers
// and values of up to three decimals by a short path, everything else by std::to_chars.
// Only for comparison; the program never runs it.
namespace previous_writer {

constexpr double kExactWholeLimit = 9007199254740992.0;
constexpr std::array<double, 4> kPowersOfTen = {1e0, 1e1, 1e2, 1e3};

struct Decimal {
  std::uint64_t digits;
  int exponent;
};

bool shortDecimal(double magnitude, Decimal& decimal) {
  if (magnitude < kExactWholeLimit && magnitude == std::trunc(magnitude)) {
    decimal = {static_cast<std::uint64_t>(magnitude), 0};
    return true;
  }
  constexpr double kMostDigits = 1e15;
  for (int k = 1; k <= 3; ++k) {
    const double power = kPowersOfTen[static_cast<std::size_t>(k)];
    const double scaled = magnitude * power;
    const double whole = scaled < 0x1p52 ? (scaled + 0x1p52) - 0x1p52 : scaled;
    if (whole < 1 || whole >= kMostDigits || std::fabs(scaled - whole) > scaled * 0x1p-40) {
      continue;
    }
    if (whole / power == magnitude) {
      decimal = {static_cast<std::uint64_t>(whole), -k};
      return true;
    }
  }
  return false;
}

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

constexpr std::array<std::uint64_t, 20> kIntegerPowers = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

int digitCount(std::uint64_t n) {
  n |= 1;
  const int estimate = (std::bit_width(n) * 1233) >> 12;
  return estimate + 1 - (n < kIntegerPowers[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

void writeDigitsBefore(char* end, std::uint64_t n) {
  while (n >= 100) {
    const std::uint64_t high = n / 100;
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (n - high * 100)], 2);
    n = high;
  }
  if (n >= 10) {
    std::memcpy(end - 2, &kDigitPairs[2 * n], 2);
  } else {
    end[-1] = static_cast<char>('0' + n);
  }
}

char* writeDigits(char* first, std::uint64_t n) {
  char* end = first + digitCount(n);
  writeDigitsBefore(end, n);
  return end;
}

char* writeDecimals(char* first, const Decimal& decimal) {
  const int count = digitCount(decimal.digits);
  const int decimals = -decimal.exponent;
  if (decimals >= count) {
    *first++ = '0';
    *first++ = '.';
    for (int i = count; i < decimals; ++i) {
      *first++ = '0';
    }
    return writeDigits(first, decimal.digits);
  }
  std::array<char, 24> digits{};
  writeDigitsBefore(digits.data() + count, decimal.digits);
  const int whole = count - decimals;
  std::memcpy(first, digits.data(), static_cast<std::size_t>(whole));
  first[whole] = '.';
  std::memcpy(first + whole + 1, digits.data() + whole, static_cast<std::size_t>(decimals));
  return first + count + 1;
}

char* writeNumber(char* first, double value) {
  const double magnitude = std::fabs(value);
  Decimal decimal{};
  if (!(magnitude >= 1e-3) || !shortDecimal(magnitude, decimal)) {
    return std::to_chars(first, first + tbeam::kNumberTextCapacity, value).ptr;
  }
  if (value < 0) {
    *first++ = '-';
  }
  if (decimal.exponent == 0) {
    return writeDigits(first, decimal.digits);
  }
  return writeDecimals(first, decimal);
}

}  // namespace previous_writer

char* toChars(char* first, double value) {
  return std::to_chars(first, first + tbeam::kNumberTextCapacity, value).ptr;
}

using Writer = char* (*)(char*, double);
using Clock = std::chrono::steady_clock;

// The nine inputs of a section as people type them, in whole units or with one decimal,
// of the sizes beam schedules hold (as csv_bench generates them).
tbeam::SectionInputs randomSection(std::mt19937_64& random) {
  const auto uniform = [&](double low, double high) {
    return std::round(std::uniform_real_distribution<double>(low, high)(random) * 10) / 10;
  };
  constexpr double kSteelGrades[] = {240, 280, 400, 420, 500};
  const double bw = uniform(150, 500);
  const double d = uniform(250, 1200);
  return {uniform(bw, 2000),  uniform(60, 250),           bw,
          uniform(30, 80),    uniform(0, 2500),           d,
          uniform(200, 8000), kSteelGrades[random() % 5], uniform(17, 70)};
}

// The doubles of a CSV row in the order tbeam-calc writes them: the inputs, then Mn, c, a,
// ab, epsT, fs, epsSPrime, fsPrime, Cc, Cs, T, phi, phiMn and AsMin where present.
void appendRowDoubles(const tbeam::SectionInputs& inputs, std::vector<double>& doubles) {
  doubles.insert(doubles.end(), inputs.begin(), inputs.end());
  tbeam::SectionRecord s = tbeam::sectionWith(inputs);
  const tbeam::SectionAnalysis analysis = tbeam::analyseSection(s, tbeam::solveSection(s));
  if (!analysis.values) {
    return;
  }
  const tbeam::AnalysisValues& v = *analysis.values;
  const auto add = [&](const std::optional<double>& x) {
    if (x) {
      doubles.push_back(*x);
    }
  };
  const auto& layer = v.compression;
  for (const double x : {v.Mn, v.c, v.a, v.ab}) {
    doubles.push_back(x);
  }
  add(v.strainCheck.epsT);
  doubles.push_back(v.tension.fs);
  add(layer ? std::optional(layer->epsSPrime) : std::nullopt);
  add(layer ? std::optional(layer->fsPrime) : std::nullopt);
  doubles.push_back(v.block.Cc);
  doubles.push_back(layer ? layer->Cs : 0.0);
  doubles.push_back(v.tension.T);
  add(v.strainCheck.phi);
  add(v.strainCheck.phiMn);
  add(v.minimumSteel ? std::optional(v.minimumSteel->AsMin) : std::nullopt);
}

std::vector<double> rowDoubles(std::size_t sections, std::size_t& solved) {
  std::mt19937_64 random(20261222);
  std::vector<double> doubles;
  solved = 0;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t before = doubles.size();
    appendRowDoubles(randomSection(random), doubles);
    solved += doubles.size() - before > tbeam::kInputCount ? 1 : 0;
  }
  return doubles;
}

std::vector<double> randomBitPatterns(std::size_t count) {
  std::mt19937_64 random(5);
  std::vector<double> doubles;
  while (doubles.size() < count) {
    const double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) {
      doubles.push_back(x);
    }
  }
  return doubles;
}

// Results of arithmetic on ordinary magnitudes: 15 to 17 significant digits, as most of
// what the solver computes.
std::vector<double> computedValues(std::size_t count) {
  std::mt19937_64 random(9);
  std::vector<double> doubles(count);
  for (double& x : doubles) {
    x = std::uniform_real_distribution<double>(0, 1000)(random);
  }
  return doubles;
}

// Whole numbers as schedules hold them (bars, MPa, mm, mm2), 1 to 6 digits.
std::vector<double> wholeNumbers(std::size_t count) {
  std::mt19937_64 random(11);
  std::vector<double> doubles(count);
  for (double& x : doubles) {
    x = std::round(std::pow(10.0, std::uniform_real_distribution<double>(0, 6)(random)));
  }
  return doubles;
}

// Values typed with one to three decimals, 0.01 to 10000.
std::vector<double> fewDecimals(std::size_t count) {
  std::mt19937_64 random(13);
  std::vector<double> doubles(count);
  for (double& x : doubles) {
    const double scale = std::pow(10.0, static_cast<double>(1 + random() % 3));
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-2, 4)(random));
    x = std::round(magnitude * scale) / scale;
  }
  return doubles;
}

std::string reference(double x) {
  std::array<char, 64> text{};
  const bool plainWhole = std::fabs(x) < 0x1p53 && std::trunc(x) == x;
  char* end =
      plainWhole
          ? std::to_chars(text.data(), text.data() + text.size(), x, std::chars_format::fixed).ptr
          : std::to_chars(text.data(), text.data() + text.size(), x).ptr;
  return std::string(text.data(), end);
}

bool writesAsTheReference(Writer write, const std::vector<double>& doubles) {
  for (const double x : doubles) {
    std::array<char, tbeam::kNumberTextCapacity> text{};
    if (std::string(text.data(), write(text.data(), x)) != reference(x)) {
      return false;
    }
  }
  return true;
}

// Appends every double to a buffer, as tbeam-calc's row writer does; seconds for them all.
// The bytes written are counted so that no write can be left out.
double secondsToWrite(Writer write, const std::vector<double>& doubles, std::size_t& bytes) {
  static std::array<char, 1 << 16> buffer;
  char* p = buffer.data();
  std::size_t written = 0;
  const Clock::time_point start = Clock::now();
  for (const double x : doubles) {
    if (p + tbeam::kNumberTextCapacity > buffer.data() + buffer.size()) {
      written += static_cast<std::size_t>(p - buffer.data());
      p = buffer.data();
    }
    p = write(p, x);
  }
  bytes = written + static_cast<std::size_t>(p - buffer.data());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Timings {
  double writer, previous, toChars;  // ns a double
};

// The best of several passes of each writer, the writers taking turns so that a busy
// moment of the machine does not fall on one of them alone.
Timings measure(const char* what, const std::vector<double>& doubles) {
  constexpr std::array<Writer, 3> kWriters = {tbeam::writeNumber, previous_writer::writeNumber,
                                              toChars};
  for (const Writer write : {kWriters[0], kWriters[1]}) {
    if (!writesAsTheReference(write, doubles)) {
      std::fprintf(stderr, "number_bench: a writer differs from std::to_chars on %s\n", what);
      std::exit(2);
    }
  }
  constexpr int kPasses = 15;
  std::array<double, 3> best{1e300, 1e300, 1e300};
  std::size_t bytes = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (std::size_t i = 0; i < kWriters.size(); ++i) {
      best[i] = std::min(best[i], secondsToWrite(kWriters[i], doubles, bytes));
    }
  }
  const double count = static_cast<double>(doubles.size());
  const Timings t{best[0] * 1e9 / count, best[1] * 1e9 / count, best[2] * 1e9 / count};
  std::printf("%-34s %9.1f %9.1f %9.1f %8.2f %8.2f   (%.1f bytes a double)\n", what, t.writer,
              t.previous, t.toChars, t.writer / t.previous, t.writer / t.toChars,
              static_cast<double>(bytes) / count);
  return t;
}

// How the doubles of the rows divide between the kinds the writers treat apart.
void describeRows(const std::vector<double>& doubles, std::size_t rows) {
  std::size_t wholes = 0, shortDecimals = 0;
  for (const double x : doubles) {
    previous_writer::Decimal decimal{};
    if (std::fabs(x) >= 1e-3 && previous_writer::shortDecimal(std::fabs(x), decimal)) {
      (decimal.exponent == 0 ? wholes : shortDecimals) += 1;
    }
  }
  const auto perRow = [&](std::size_t n) {
    return static_cast<double>(n) / static_cast<double>(rows);
  };
  std::printf(
      "a row: %.1f doubles, %.1f whole numbers, %.1f of up to three decimals, %.1f others\n",
      perRow(doubles.size()), perRow(wholes), perRow(shortDecimals),
      perRow(doubles.size() - wholes - shortDecimals));
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t sections = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
  std::size_t solved = 0;
  const std::vector<double> rows = rowDoubles(sections, solved);
  std::printf(
      "number writing, ns a double, the best of 15 passes; %zu generated sections, %zu "
      "solved\n",
      sections, solved);
  describeRows(rows, sections);
  std::printf("%-34s %9s %9s %9s %8s %8s\n", "", "writer", "previous", "to_chars", "/prev",
              "/to_chars");
  const Timings row = measure("the doubles of CSV rows", rows);
  measure("random bit patterns", randomBitPatterns(1000000));
  measure("computed values in [0, 1000)", computedValues(1000000));
  measure("whole numbers of 1 to 6 digits", wholeNumbers(1000000));
  measure("values of 1 to 3 decimals", fewDecimals(1000000));

  const double ratio = row.writer / row.previous;
  if (ratio > 0.89) {
    std::printf(
        "FAILED: on the rows' doubles the writer takes %.2f of the previous one's time, "
        "more than 0.89\n",
        ratio);
    return 1;
  }
  std::printf(
      "ok: on the rows' doubles the writer takes %.2f of the previous one's time (0.89 "
      "at most)\n",
      ratio);
  return 0;
}
