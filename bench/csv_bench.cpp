// The CSV path of tbeam-calc against the solver alone, on a million generated sections:
// the program must reach a third of the solver's sections per second. It reads and solves
// on one thread while another writes, so on two cores its rate is above its one-thread
// rate; both are shown, and its processor time. Exits 1 when the program is too slow.
// Then a schedule of a tenth as many beams with bars and both moments, checked with the
// search for the steel required and without it.
//
//   csv_bench [SECTIONS]        default 1000000
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "cli/byte_stream.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 5;  // the best of these counts, to keep noise out

// Sections of the sizes beam schedules hold, each input in whole mm, mm2 or MPa or with
// one decimal, as people type them.
std::vector<tbeam::SectionInputs> generateSections(std::size_t count) {
  std::mt19937_64 random(20261222);
  const auto uniform = [&](double low, double high) {
    return std::round(std::uniform_real_distribution<double>(low, high)(random) * 10) / 10;
  };
  constexpr double kSteelGrades[] = {240, 280, 400, 420, 500};
  std::vector<tbeam::SectionInputs> sections(count);
  for (tbeam::SectionInputs& s : sections) {
    const double bw = uniform(150, 500);
    const double d = uniform(250, 1200);
    s = {uniform(bw, 2000),  uniform(60, 250),           bw,
         uniform(30, 80),    uniform(0, 2500),           d,
         uniform(200, 8000), kSteelGrades[random() % 5], uniform(17, 70)};
  }
  return sections;
}

std::string csvOf(const std::vector<tbeam::SectionInputs>& sections) {
  std::string text = "id,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n";
  char number[32];
  for (std::size_t i = 0; i < sections.size(); ++i) {
    text += 'B';
    text += std::to_string(i + 1);
    for (const double x : sections[i]) {
      text += ',';
      text.append(number, std::to_chars(number, number + sizeof number, x).ptr);
    }
    text += '\n';
  }
  return text;
}

// Beams as a schedule gives them: a mark, the section, bars as engineers write them (one or
// two layers, mixed sizes, # sizes), and moments of a half to one and a fifth of a rough
// capacity As·fy·0.85·d, so that some fail.
std::string scheduleOf(std::size_t count) {
  std::mt19937_64 random(20261223);
  const auto uniform = [&](double low, double high) {
    return std::round(std::uniform_real_distribution<double>(low, high)(random));
  };
  struct Bars {
    const char* text;
    double area;  // mm2, roughly
  };
  constexpr Bars kBottom[] = {{"3D16", 603},         {"4D20", 1257},        {"4D25", 1963},
                              {"4D25 + 2D20", 2592}, {"4D25 / 2D20", 2592}, {"3#8", 1530},
                              {"5D25 / 3D25", 3927}, {"2D32 + 2D25", 2590}};
  constexpr Bars kTop[] = {{"2D12", 226}, {"2D16", 402}, {"3D16", 603}, {"3D20", 942}};
  std::string text = "mark,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg\n";
  char number[32];
  const auto put = [&](double x) {
    text += ',';
    text.append(number, std::to_chars(number, number + sizeof number, x).ptr);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const double bw = uniform(250, 450), h = uniform(450, 900);
    const Bars& bottom = kBottom[random() % std::size(kBottom)];
    const Bars& top = kTop[random() % std::size(kTop)];
    const double fy = random() % 2 == 0 ? 420 : 500;
    text += "B-" + std::to_string(i + 1);
    for (const double x : {uniform(bw, 2000), uniform(100, 200), bw, h, 40.0, 10.0}) {
      put(x);
    }
    text.append(",").append(bottom.text).append(",").append(top.text);
    put(fy);
    put(uniform(25, 45));
    put(uniform(50, 120) / 100 * (bottom.area * fy * 0.85 * (h - 70)) / 1e6);
    put(uniform(50, 120) / 100 * (top.area * fy * 0.85 * (h - 60)) / 1e6);
    text += '\n';
  }
  return text;
}

class NullSink final : public tbeam::ByteSink {
 public:
  bool writeAll(std::string_view text) override {
    bytes += text.size();
    return true;
  }
  std::size_t bytes = 0;
};

template <typename Run>
double bestSeconds(Run run) {
  double best = 1e300;
  for (int i = 0; i < kRepeats; ++i) {
    const Clock::time_point start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

double solverAlone(const std::vector<tbeam::SectionInputs>& sections) {
  long long passes = 0;
  const double seconds = bestSeconds([&] {
    tbeam::SectionRecord s;
    for (const tbeam::SectionInputs& inputs : sections) {
      tbeam::setInputs(s, inputs);
      passes += tbeam::solveSection(s).passes;
    }
  });
  std::printf("  (%lld passes in all)\n", passes / kRepeats);
  return seconds;
}

double csvInProcess(const std::string& csv, tbeam::OutputFormat format, bool twoThreads,
                    const tbeam::ScheduleOptions& schedule = {}) {
  return bestSeconds([&] {
    tbeam::StringSource in(csv);
    NullSink out;
    const tbeam::BatchReport report =
        tbeam::runBatch(in, out, {format, false, twoThreads ? 0u : 1u, schedule});
    if (report.end != tbeam::BatchEnd::Finished) {
      std::fprintf(stderr, "csv_bench: the batch ended early: %s\n", report.message.c_str());
      std::exit(2);
    }
  });
}

struct ProgramRun {
  double wallSeconds;
  double cpuSeconds;  // user and system time of the program, all its threads
};

// The real program on a file, its output thrown away, as a user's shell would run it.
ProgramRun csvProgram(const char* program, const std::filesystem::path& file) {
  ProgramRun best{1e300, 1e300};
  for (int i = 0; i < kRepeats; ++i) {
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(program, program, "--csv", file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
      std::fprintf(stderr, "csv_bench: %s failed\n", program);
      std::exit(2);
    }
    const auto seconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    best.wallSeconds = std::min(best.wallSeconds, wall);
    best.cpuSeconds = std::min(best.cpuSeconds, seconds(usage.ru_utime) + seconds(usage.ru_stime));
  }
  return best;
}

void report(const char* what, std::size_t count, double seconds, double solverRate) {
  const double rate = static_cast<double>(count) / seconds;
  std::printf("%-38s %10.0f sections/s  %6.3f s  %5.2f of the solver's rate\n", what, rate, seconds,
              rate / solverRate);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const std::vector<tbeam::SectionInputs> sections = generateSections(count);
  const std::string csv = csvOf(sections);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("csv_bench_" + std::to_string(::getpid()) + ".csv");
  std::ofstream(file, std::ios::binary) << csv;

  cpu_set_t cores;
  CPU_ZERO(&cores);
  ::sched_getaffinity(0, sizeof cores, &cores);
  std::printf("%zu generated sections, %zu bytes of CSV, %d cores, best of %d runs\n", count,
              csv.size(), CPU_COUNT(&cores), kRepeats);
  const double solver = solverAlone(sections);
  const double solverRate = static_cast<double>(count) / solver;
  report("solveSection alone", count, solver, solverRate);
  report("CSV to CSV, one thread", count, csvInProcess(csv, tbeam::OutputFormat::Csv, false),
         solverRate);
  report("CSV to JSON Lines, one thread", count,
         csvInProcess(csv, tbeam::OutputFormat::JsonLines, false), solverRate);
  report("CSV to CSV, a worker per core", count, csvInProcess(csv, tbeam::OutputFormat::Csv, true),
         solverRate);
  const ProgramRun program = csvProgram(TBEAM_CALC_PROGRAM, file);
  report("tbeam-calc --csv FILE > /dev/null", count, program.wallSeconds, solverRate);
  std::printf("  (its processor time: %.3f s, %.2f times the solver's)\n", program.cpuSeconds,
              program.cpuSeconds / solver);
  std::filesystem::remove(file);

  const std::size_t beams = std::max<std::size_t>(count / 10, 1);
  const std::string schedule = scheduleOf(beams);
  std::printf("\n%zu generated beams with bars, Mu and MuNeg, %zu bytes of CSV\n", beams,
              schedule.size());
  tbeam::ScheduleOptions checkOnly;
  checkOnly.findRequiredSteel = false;
  report("schedule, one thread", beams, csvInProcess(schedule, tbeam::OutputFormat::Csv, false),
         solverRate);
  report("schedule, a worker per core", beams,
         csvInProcess(schedule, tbeam::OutputFormat::Csv, true), solverRate);
  report("schedule without AsRequired, one thread", beams,
         csvInProcess(schedule, tbeam::OutputFormat::Csv, false, checkOnly), solverRate);
  report("schedule without AsRequired, per core", beams,
         csvInProcess(schedule, tbeam::OutputFormat::Csv, true, checkOnly), solverRate);

  const double share = (static_cast<double>(count) / program.wallSeconds) / solverRate;
  if (share < 1.0 / 3) {
    std::printf("FAILED: the CSV path reaches %.2f of the solver's rate, less than a third\n",
                share);
    return 1;
  }
  std::printf("ok: the CSV path reaches %.2f of the solver's rate (at least 0.33 needed)\n", share);
  return 0;
}
