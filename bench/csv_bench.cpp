// tbeam-calc's batch against the solver alone and against a pipe that does no work, in one
// table at the end: rows a second on one thread and on a worker per core (up to 8), the
// share of a no-work copy of the same bytes through the same pipes that the program
// reaches, the lane solver against the scalar one, and the writer's time a number. Then
// a schedule of beams with bars and both moments, with the search for the steel required
// (design mode) and without it, and the batch while every core is kept busy by threads of
// the benchmark's own. Each figure is the median of several runs, as the machine may be
// shared. Exits 1 when the batch on all workers is slower than a third of the solver's rate.
//
//   csv_bench [SECTIONS]        default 1000000
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/batch.h"
#include "cli/byte_stream.h"
#include "engine/lane_solver.h"
#include "engine/moment_solver.h"
#include "engine/section_record.h"
#include "text/number_text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepeats = 5;  // the median of these counts

double medianSeconds(const std::function<void()>& run, int repeats = kRepeats) {
  std::vector<double> seconds;
  for (int i = 0; i < repeats; ++i) {
    const Clock::time_point start = Clock::now();
    run();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::nth_element(seconds.begin(), seconds.begin() + repeats / 2, seconds.end());
  return seconds[static_cast<std::size_t>(repeats / 2)];
}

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

class StringCollector final : public tbeam::ByteSink {
 public:
  bool writeAll(std::string_view text) override {
    text_.append(text);
    return true;
  }
  std::string text_;
};

double scalarSolver(const std::vector<tbeam::SectionInputs>& sections) {
  return medianSeconds([&] {
    tbeam::SectionRecord s;
    for (const tbeam::SectionInputs& inputs : sections) {
      tbeam::setInputs(s, inputs);
      tbeam::solveSection(s);
    }
  });
}

// As the batch calls it: 1024 sections at a time.
double laneSolver(const std::vector<tbeam::SectionInputs>& sections) {
  std::vector<tbeam::SectionRecord> records(sections.size());
  std::vector<tbeam::SolveResult> results(sections.size());
  return medianSeconds([&] {
    for (std::size_t i = 0; i < sections.size(); ++i) {
      tbeam::setInputs(records[i], sections[i]);
    }
    for (std::size_t at = 0; at < sections.size(); at += 1024) {
      const std::size_t count = std::min<std::size_t>(1024, sections.size() - at);
      tbeam::solveSections(std::span(records).subspan(at, count),
                           std::span(results).subspan(at, count));
    }
  });
}

// The doubles of the rows' results, each written as the row writer writes it.
double writerNanoseconds(const std::vector<tbeam::SectionInputs>& sections) {
  std::vector<double> numbers;
  for (std::size_t i = 0; i < std::min<std::size_t>(sections.size(), 200000); ++i) {
    tbeam::SectionRecord s;
    tbeam::setInputs(s, sections[i]);
    const tbeam::SolveResult result = tbeam::solveSection(s);
    numbers.insert(numbers.end(), sections[i].begin(), sections[i].end());
    numbers.insert(numbers.end(), {s.Mn, s.Cc, s.yc, result.c, result.a, result.ab});
  }
  std::vector<char> text(numbers.size() * 32);
  const double seconds = medianSeconds([&] {
    char* at = text.data();
    for (const double x : numbers) {
      at = tbeam::writeNumber(at, x);
      *at++ = ',';
    }
  });
  return seconds * 1e9 / static_cast<double>(numbers.size());
}

// Feeds text into a pipe and drains another on threads of their own, while middle reads
// the one and writes the other.
double throughPipes(const std::string& in, const std::function<void(int, int)>& middle) {
  return medianSeconds([&] {
    int input[2], output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) {
      std::perror("csv_bench: pipe");
      std::exit(2);
    }
    std::thread feed([&] {
      tbeam::FdSink(input[1]).writeAll(in);
      ::close(input[1]);
    });
    std::thread drain([&] {
      std::vector<char> buffer(1 << 16);
      while (::read(output[0], buffer.data(), buffer.size()) > 0) {
      }
    });
    middle(input[0], output[1]);
    ::close(output[1]);
    feed.join();
    drain.join();
    ::close(input[0]);
    ::close(output[0]);
  });
}

// No work: reads the input as it comes and writes as many bytes of output.
double pipeFloor(const std::string& in, const std::string& out) {
  return throughPipes(in, [&](int from, int to) {
    std::vector<char> buffer(1 << 16);
    std::size_t written = 0;
    const std::size_t perByte =
        std::max<std::size_t>(out.size() / std::max<std::size_t>(in.size(), 1), 1);
    ssize_t got = 0;
    tbeam::FdSink sink(to);
    while ((got = ::read(from, buffer.data(), buffer.size())) > 0) {
      const std::size_t count =
          std::min(out.size() - written, static_cast<std::size_t>(got) * perByte);
      sink.writeAll(std::string_view(out).substr(written, count));
      written += count;
    }
    sink.writeAll(std::string_view(out).substr(written));
  });
}

double batchThroughPipes(const std::string& in, const tbeam::BatchOptions& options) {
  return throughPipes(in, [&](int from, int to) {
    tbeam::FdSource source(from);
    tbeam::FdSink sink(to);
    const tbeam::BatchReport report = tbeam::runBatch(source, sink, options);
    if (report.end != tbeam::BatchEnd::Finished) {
      std::fprintf(stderr, "csv_bench: the batch ended early: %s\n", report.message.c_str());
      std::exit(2);
    }
  });
}

std::string batchOutput(const std::string& in, const tbeam::BatchOptions& options) {
  tbeam::StringSource source(in);
  StringCollector sink;
  tbeam::runBatch(source, sink, options);
  return sink.text_;
}

// Threads that spin on every core while a run is measured, as other work on a busy machine.
class Load {
 public:
  explicit Load(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([this] {
        volatile std::uint64_t spin = 0;
        while (!stop_.load(std::memory_order_relaxed)) {
          spin = spin + 1;
        }
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (std::thread& t : threads_) {
      t.join();
    }
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

unsigned usableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  ::sched_getaffinity(0, sizeof cores, &cores);
  return static_cast<unsigned>(CPU_COUNT(&cores));
}

struct Line {
  std::string what;
  double rate;  // rows a second
  std::string ratio;
};

std::string fixed(double x, const char* format = "%.2f") {
  char text[64];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const std::vector<tbeam::SectionInputs> sections = generateSections(count);
  const std::string csv = csvOf(sections);
  const unsigned cores = usableCores();
  const unsigned workers = std::min(cores, 8U);
  double load[3];
  ::getloadavg(load, 3);
  std::printf(
      "%zu generated sections, %zu bytes of CSV; %u cores usable, load average %.1f "
      "before the runs; medians of %d runs\n",
      count, csv.size(), cores, load[0], kRepeats);

  const double scalar = scalarSolver(sections);
  const double lanes = laneSolver(sections);
  const double writer = writerNanoseconds(sections);
  const tbeam::BatchOptions one{tbeam::OutputFormat::Csv, false, 1};
  const tbeam::BatchOptions all{tbeam::OutputFormat::Csv, false, 0};
  const std::string out = batchOutput(csv, one);
  const double floor = pipeFloor(csv, out);
  const double oneThread = batchThroughPipes(csv, one);
  const double allThreads = batchThroughPipes(csv, all);
  const double json = batchThroughPipes(csv, {tbeam::OutputFormat::JsonLines, false, 0});
  double loaded = 0, loadedOne = 0;
  {
    const Load busy(cores);
    loadedOne = batchThroughPipes(csv, one);
    loaded = batchThroughPipes(csv, all);
  }

  const std::size_t beams = std::max<std::size_t>(count / 20, 1);
  const std::string schedule = scheduleOf(beams);
  tbeam::ScheduleOptions checkOnly;
  checkOnly.findRequiredSteel = false;
  const double designOne = batchThroughPipes(schedule, {tbeam::OutputFormat::Csv, false, 1});
  const double designAll = batchThroughPipes(schedule, {tbeam::OutputFormat::Csv, false, 0});
  const double checkOne =
      batchThroughPipes(schedule, {tbeam::OutputFormat::Csv, false, 1, checkOnly});
  const double checkAll =
      batchThroughPipes(schedule, {tbeam::OutputFormat::Csv, false, 0, checkOnly});
  const std::string scheduleOut = batchOutput(schedule, {tbeam::OutputFormat::Csv, false, 0});
  const double scheduleFloor = pipeFloor(schedule, scheduleOut);

  const double n = static_cast<double>(count), b = static_cast<double>(beams);
  const std::vector<Line> lines = {
      {"solveSection, one at a time", n / scalar, ""},
      {"lane solver (solveSections)", n / lanes, fixed(lanes / scalar) + " of the scalar time"},
      {"pipe floor: no-work copy of the bytes", n / floor, ""},
      {"batch, one thread", n / oneThread, fixed(oneThread / scalar) + " solves' time a row"},
      {"batch, " + std::to_string(workers) + " workers", n / allThreads,
       fixed(oneThread / allThreads) + "x one thread, " + fixed(floor / allThreads) +
           " of the floor"},
      {"batch, " + std::to_string(workers) + " workers, JSON Lines", n / json,
       fixed(floor / json) + " of the CSV floor"},
      {"batch, one thread, cores all busy", n / loadedOne,
       fixed(oneThread / loadedOne) + " of its rate on idle cores"},
      {"batch, " + std::to_string(workers) + " workers, cores all busy", n / loaded,
       fixed(loadedOne / loaded) + "x one thread on busy cores"},
      {"schedule, AsRequired, one thread", b / designOne, ""},
      {"schedule, AsRequired, " + std::to_string(workers) + " workers", b / designAll,
       fixed(designOne / designAll) + "x one thread, " + fixed(scheduleFloor / designAll) +
           " of the floor"},
      {"schedule, no AsRequired, one thread", b / checkOne, ""},
      {"schedule, no AsRequired, " + std::to_string(workers) + " workers", b / checkAll,
       fixed(checkOne / checkAll) + "x one thread"},
  };
  std::printf("\n%-44s %12s %9s  %s\n", "", "rows/s", "ns/row", "ratio");
  for (const Line& line : lines) {
    std::printf("%-44s %12.0f %9.1f  %s\n", line.what.c_str(), line.rate, 1e9 / line.rate,
                line.ratio.c_str());
  }
  std::printf("%-44s %12s %9.1f  ns a number, the row writer's shortest digits\n", "number writing",
              "", writer);
  std::printf("(the schedule: %zu beams with bars, Mu and MuNeg; its floor %.0f rows/s)\n", beams,
              b / scheduleFloor);

  // What the batch is to reach: a row on one thread in at most two solves' time; on all
  // workers four times the one-thread rate and 0.7 of the floor. Said, not enforced, as a
  // shared machine moves these figures.
  const auto goal = [](bool met) { return met ? "met" : "NOT met"; };
  std::printf(
      "goals: one thread within 2 solves a row: %s; %u workers at 4x one thread: %s; "
      "at 0.7 of the floor: %s\n",
      goal(oneThread / scalar <= 2), workers, goal(oneThread / allThreads >= 4),
      goal(floor / allThreads >= 0.7));
  const double share = scalar / allThreads;
  if (share < 1.0 / 3) {
    std::printf("FAILED: the batch reaches %.2f of the solver's rate, less than a third\n", share);
    return 1;
  }
  std::printf("ok: the batch reaches %.2f of the solver's rate (at least 0.33 needed)\n", share);
  return 0;
}
