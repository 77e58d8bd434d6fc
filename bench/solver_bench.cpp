// Times solveSection on the four worked sections against a plain, straight-line
// version of the same passes written in one function. The two must stay within 15%:
// the pass the solver calls from section_pass.h, its refusals, its stop on a stuck
// bisection and its check that the results are finite should cost next to nothing.
//
// Those solve one section again and again, whose turns of the bisection the processor
// learns; a schedule's sections differ. So a schedule of generated sections is timed
// too, solved one by one and in every path of the lane solver that the processor runs,
// and the lanes' sections per second are printed against the one-by-one rate at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/code_profile.h"
#include "engine/lane_solver.h"
#include "engine/moment_solver.h"

namespace {

using tbeam::SectionRecord;

constexpr tbeam::SectionInputs kSections[] = {
    {400, 100, 200, 30, 200, 450, 982, 400, 25},  // block within the flange
    {250, 60, 150, 40, 157, 450, 982, 400, 20},   // block reaches into the web
    {600, 100, 250, 60, 402, 450, 603, 400, 25},  // compression steel below the neutral axis
    {150, 50, 100, 40, 0, 250, 982, 400, 20},     // over-reinforced
};

const char* laneName(tbeam::SolverLanes lanes) {
  switch (lanes) {
    case tbeam::SolverLanes::Scalar:
      return "solveSections, scalar";
    case tbeam::SolverLanes::Avx2:
      return "solveSections, AVX2 lanes";
    case tbeam::SolverLanes::Avx512:
      return "solveSections, AVX-512 lanes";
  }
  return "?";
}

SectionRecord section(int index) {
  return tbeam::sectionWith(kSections[index]);
}

// The passes exactly as written out by hand, with the laws inlined and no checks.
void plainSolve(SectionRecord& s) {
  double cLow = 0, cHigh = s.d, a = 0, Mn = 0, imbalance = 0;
  do {
    const double c = (cLow + cHigh) / 2;
    const double beta1 = s.fc <= 30 ? 0.85 : s.fc > 58 ? 0.65 : 0.85 - ((s.fc - 30) * 0.05) / 7;
    a = beta1 * c;
    if (a > s.hf) {
      const double Aweb = s.bw * a, Aoverhang = s.hf * (s.bf - s.bw), Acomp = Aweb + Aoverhang;
      s.yc = ((Aweb * a) / 2 + (Aoverhang * s.hf) / 2) / Acomp;
      s.Cc = (Acomp * 0.85) * s.fc;
    } else {
      s.Cc = ((0.85 * s.fc) * s.bf) * a;
      s.yc = a / 2;
    }
    const double yieldStrain = s.fy / 200000;
    const double epsS = (0.003 * (s.d - c)) / c;
    const double T = s.As * (epsS < yieldStrain ? epsS * 200000 : s.fy);
    double sumC, sumT;
    if (c > s.dPrime) {
      const double epsSp = (0.003 * (c - s.dPrime)) / c;
      const double Cs = s.AsPrime * (epsSp < yieldStrain ? epsSp * 200000 : s.fy);
      sumC = s.Cc + Cs;
      sumT = T;
      Mn = s.Cc * (s.d - s.yc) + Cs * (s.d - s.dPrime);
    } else {
      const double epsSp = (0.003 * (s.dPrime - c)) / c;
      const double Tsp = s.AsPrime * (epsSp < yieldStrain ? epsSp * 200000 : s.fy);
      sumC = s.Cc;
      sumT = T + Tsp;
      Mn = T * (s.d - s.yc) + Tsp * (s.dPrime - s.yc);
    }
    imbalance = sumT - sumC;
    if (imbalance < 0) {
      cHigh = c;
    } else {
      cLow = c;
    }
  } while (!(std::fabs(imbalance) < 0.0001));
  s.Mn = Mn / 1000000;
  const double beta1 = s.fc <= 30 ? 0.85 : s.fc > 58 ? 0.65 : 0.85 - ((s.fc - 30) * 0.05) / 7;
  const double ab = ((beta1 * 600) * s.d) / (600 + s.fy);
  s.failureCondition = a <= ab ? "Under-reinforced Section" : "Over-reinforded Section";
}

void BM_solveSection(benchmark::State& state) {
  SectionRecord s = section(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(tbeam::solveSection(s));
    benchmark::ClobberMemory();
  }
}

// The same sections under ACI 318-19 in inch-pound units: its rules read f'c and fy in
// psi once per solve, so the passes cost the same.
void BM_solveSectionInchPoundProfile(benchmark::State& state) {
  SectionRecord s = section(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(tbeam::solveSection(s, tbeam::kAci318_19UsProfile));
    benchmark::ClobberMemory();
  }
}

void BM_plainSolve(benchmark::State& state) {
  SectionRecord s = section(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    plainSolve(s);
    benchmark::DoNotOptimize(s.Mn);
    benchmark::ClobberMemory();
  }
}

// Sections of the sizes beam schedules hold, each input in whole mm, mm2 or MPa or with
// one decimal, as people type them (the sections of csv_bench).
std::vector<SectionRecord> generatedSchedule(std::size_t count) {
  std::mt19937_64 random(20261222);
  const auto uniform = [&](double low, double high) {
    return std::round(std::uniform_real_distribution<double>(low, high)(random) * 10) / 10;
  };
  constexpr double kSteelGrades[] = {240, 280, 400, 420, 500};
  std::vector<SectionRecord> sections;
  for (std::size_t i = 0; i < count; ++i) {
    const double bw = uniform(150, 500);
    const double d = uniform(250, 1200);
    sections.push_back(tbeam::sectionWith({uniform(bw, 2000), uniform(60, 250), bw, uniform(30, 80),
                                           uniform(0, 2500), d, uniform(200, 8000),
                                           kSteelGrades[random() % 5], uniform(17, 70)}));
  }
  return sections;
}

constexpr std::size_t kScheduleSections = 4096;

// solveSection on each section of the schedule in turn, as the batch solves its rows.
void BM_scheduleOneByOne(benchmark::State& state) {
  std::vector<SectionRecord> sections = generatedSchedule(kScheduleSections);
  for (auto _ : state) {
    for (SectionRecord& s : sections) {
      benchmark::DoNotOptimize(tbeam::solveSection(s));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sections.size()));
}

// The schedule through solveSections, in chunks of state.range(1) sections.
void BM_scheduleInLanes(benchmark::State& state) {
  const auto lanes = static_cast<tbeam::SolverLanes>(state.range(0));
  if (lanes > tbeam::widestLanes()) {
    state.SkipWithError("this processor lacks these lanes");
    return;
  }
  const auto chunk = static_cast<std::size_t>(state.range(1));
  std::vector<SectionRecord> sections = generatedSchedule(kScheduleSections);
  std::vector<tbeam::SolveResult> results(sections.size());
  for (auto _ : state) {
    for (std::size_t first = 0; first < sections.size(); first += chunk) {
      const std::size_t count = std::min(chunk, sections.size() - first);
      tbeam::solveSections(std::span(sections).subspan(first, count),
                           std::span(results).subspan(first, count), tbeam::kProgramProfile, lanes);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sections.size()));
  state.SetLabel(std::string(laneName(lanes)) + ", " + std::to_string(chunk) + " sections a call");
}

BENCHMARK(BM_solveSection)->DenseRange(0, 3);
BENCHMARK(BM_solveSectionInchPoundProfile)->DenseRange(0, 3);
BENCHMARK(BM_plainSolve)->DenseRange(0, 3);
BENCHMARK(BM_scheduleOneByOne);
// Chunks of 64 and 1024 sections, as the batch may hand them over.
BENCHMARK(BM_scheduleInLanes)
    ->Args({static_cast<int>(tbeam::SolverLanes::Scalar), 1024})
    ->ArgsProduct({{static_cast<int>(tbeam::SolverLanes::Avx2),
                    static_cast<int>(tbeam::SolverLanes::Avx512)},
                   {64, 1024}});

// The reporter that --benchmark_format asks for, keeping the sections per second of the
// schedule's runs (the best of their repetitions) for the summary, which follows the
// console's table alone.
class ScheduleRates : public benchmark::BenchmarkReporter {
 public:
  ScheduleRates() : display_(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    display_->ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (run.run_type == Run::RT_Iteration && run.benchmark_name().rfind("BM_schedule", 0) == 0 &&
          rate != run.counters.end()) {
        keep(run.benchmark_name(), run.report_label, rate->second.value);
      }
    }
  }

  void Finalize() override {
    display_->Finalize();
    if (dynamic_cast<benchmark::ConsoleReporter*>(display_.get()) != nullptr) {
      printSummary();
    }
  }

 private:
  void printSummary() const {
    double oneByOne = 0;
    for (const Rate& rate : rates_) {
      if (rate.name == "BM_scheduleOneByOne") {
        oneByOne = rate.perSecond;
      }
    }
    if (oneByOne == 0) {
      return;
    }
    std::printf("\nThe generated schedule (%zu sections), sections per second:\n",
                kScheduleSections);
    std::printf("  %-50s %10.0f\n", "solveSection one by one", oneByOne);
    for (const Rate& rate : rates_) {
      if (!rate.label.empty()) {
        std::printf("  %-50s %10.0f  %5.2f times one by one\n", rate.label.c_str(), rate.perSecond,
                    rate.perSecond / oneByOne);
      }
    }
  }

  struct Rate {
    std::string name, label;
    double perSecond;
  };

  // The best of a benchmark's repetitions.
  void keep(const std::string& name, const std::string& label, double perSecond) {
    for (Rate& rate : rates_) {
      if (rate.name == name) {
        rate.perSecond = std::max(rate.perSecond, perSecond);
        return;
      }
    }
    rates_.push_back({name, label, perSecond});
  }

  std::unique_ptr<benchmark::BenchmarkReporter> display_;
  std::vector<Rate> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  ScheduleRates reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
