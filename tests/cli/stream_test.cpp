// Large schedules through a pipe: every row comes out, in order, in the same small memory
// however many rows go in; one bad row among many is reported and the rest are written.
//
// The size comes from TBEAM_STREAM_ROWS, else from the build: ten million rows in an
// optimised build, fewer under the sanitizers, which are many times slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/csv_reader.h"
#include "tests/cli/run_program.h"
#include "tests/support/row_name.h"

namespace tbeam {
namespace {

const std::string kProgram = TBEAM_CALC_PROGRAM;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kPeakBoundKilobytes = 512 * 1024;  // the sanitizer's own shadow memory
#else
constexpr long kPeakBoundKilobytes = 64 * 1024;  // what the program holds at any one time
#endif

std::uint64_t streamRows() {
  if (const char* rows = std::getenv("TBEAM_STREAM_ROWS")) {
    return std::strtoull(rows, nullptr, 10);
  }
  return TBEAM_STREAM_ROWS_DEFAULT;
}

// Rows "B<n>,<a section>", n from 1, the sections taken in turn from a few, with the row
// of number bad (if not 0) broken instead.
class Schedule {
 public:
  Schedule(std::uint64_t rows, std::uint64_t bad) : rows_(rows), bad_(bad) {}

  bool next(std::string& piece) {
    if (done_ > rows_) {
      return false;
    }
    if (done_ == 0) {
      piece = "id,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n";
      done_ = 1;
    }
    static constexpr std::string_view kSections[] = {
        ",400,100,200,30,200,450,982,400,25\n", ",250,60,150,40,157,450,982,400,20\n",
        ",600,100,250,60,402,450,603,400,25\n", ",150,50,100,40,0,250,982,400,20\n"};
    for (int i = 0; i < 4096 && done_ <= rows_; ++i, ++done_) {
      char id[24];
      piece += 'B';
      piece.append(id, std::to_chars(id, id + sizeof id, done_).ptr);
      piece += done_ == bad_ ? std::string_view(",400,100,200,30,200,450,982,400,\"27,5\"\n")
                             : kSections[done_ % 4];
    }
    return true;
  }

 private:
  std::uint64_t rows_, bad_, done_ = 0;
};

// Counts the output's lines and keeps the last one, and any line holding marker.
struct OutputTally {
  explicit OutputTally(std::string marker) : marker(std::move(marker)) {}
  void take(std::string_view piece) {
    for (std::size_t start = 0;;) {
      const std::size_t end = piece.find('\n', start);
      current.append(piece.substr(start, end == std::string_view::npos ? end : end - start));
      if (end == std::string_view::npos) {
        return;
      }
      ++lines;
      if (!marker.empty() && current.find(marker) != std::string::npos) {
        marked = current;
      }
      last.swap(current);
      current.clear();
      start = end + 1;
    }
  }
  std::string marker, current, last, marked;
  std::uint64_t lines = 0;
};

// "B" and the row's number; appended, as GCC 12 at -O3 warns falsely on "B" + a string.
std::string idOf(std::uint64_t row) {
  return std::string("B").append(std::to_string(row));
}

test::ProgramRun stream(std::uint64_t rows, std::uint64_t bad, OutputTally& tally) {
  Schedule schedule(rows, bad);
  return test::streamProgram(
      kProgram, {"--csv", "-"}, [&](std::string& piece) { return schedule.next(piece); },
      [&](std::string_view piece) { tally.take(piece); });
}

TEST(Stream, EveryRowComesThroughAPipeInTheSameSmallMemory) {
  const std::uint64_t rows = streamRows();
  OutputTally tally("");
  const test::ProgramRun run = stream(rows, 0, tally);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(tally.lines, rows + 1);
  EXPECT_EQ(tally.last.substr(0, tally.last.find(',')), idOf(rows));
  EXPECT_LT(run.peakKilobytes, kPeakBoundKilobytes) << rows << " rows";
  RecordProperty("rows", std::to_string(rows));
  RecordProperty("peak_kilobytes", std::to_string(run.peakKilobytes));
}

TEST(Stream, OneBadRowAmongAMillionIsReportedAndTheMillionAreWritten) {
  const std::uint64_t rows = std::min<std::uint64_t>(streamRows(), 1000001);
  const std::uint64_t bad = rows / 2 + 1;
  const std::string line = std::to_string(bad + 1);  // the header is line 1
  OutputTally tally(idOf(bad) + ",");
  const test::ProgramRun run = stream(rows, bad, tally);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(tally.lines, rows + 1);
  EXPECT_NE(tally.marked.find(",invalid,\"line " + line +
                              ", column 10 (fc): \"\"27,5\"\" is not a number\""),
            std::string::npos)
      << tally.marked;
  EXPECT_EQ(run.err, "tbeam-calc: 1 of " + std::to_string(rows) +
                         " sections not solved (1 invalid, 0 without convergence); first: line " +
                         line + ", column 10 (fc): \"27,5\" is not a number\n");
}

// ---------------------------------------------------------------------------
// Hostile schedules: rows and headers of commas. Each runs under the address-space limit
// with which a row of 100 MB of commas once aborted (400 MB, room for the stacks of eight
// workers), and its peak is held against that of a plain schedule in the same test
// program, since a child's peak counts the pages it shared with its parent at first.
// ---------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::uint64_t kAddressSpace = 0;  // the sanitizers' shadow memory takes any limit
constexpr long kHostileExtraKilobytes = 512 * 1024;  // and they keep what is freed a while
#else
constexpr std::uint64_t kAddressSpace = 400'000'000;
// A few MiB beside a plain schedule's peak.
constexpr long kHostileExtraKilobytes = 8 * 1024;
#endif

long plainPeakKilobytes() {
  OutputTally tally("");
  return stream(10000, 0, tally).peakKilobytes;
}

struct LongRowsCase {
  const char* name;
  std::size_t noteBytes;
  int exitStatus;
};

class StreamLongRowsTest : public testing::TestWithParam<LongRowsCase> {};

// 300 rows of about a mebibyte each, just within the longest record and just beyond it:
// the memory must not grow with the rows in flight, and stays a few MiB beside a plain
// schedule's.
TEST_P(StreamLongRowsTest, StayInBoundedMemory) {
  constexpr int kRows = 300;
  const std::string note(GetParam().noteBytes, 'n');
  int sent = -1;
  std::uint64_t lines = 0;
  const test::ProgramRun run = test::streamProgram(
      kProgram, {"--csv", "-"},
      [&](std::string& piece) {
        if (sent == kRows) {
          return false;
        }
        piece = sent++ < 0 ? "note,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n"
                           : note + ",400,100,200,30,200,450,982,400,25\n";
        return true;
      },
      [&](std::string_view piece) { lines += std::count(piece.begin(), piece.end(), '\n'); });
  EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.err;
  EXPECT_EQ(lines, kRows + 1U);
  EXPECT_LT(run.peakKilobytes, kPeakBoundKilobytes) << GetParam().noteBytes << "-byte notes";
  EXPECT_LT(run.peakKilobytes, plainPeakKilobytes() + kHostileExtraKilobytes);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StreamLongRowsTest,
    testing::Values(LongRowsCase{"JustWithinTheLongestRecord", CsvReader::kMaxRecordBytes - 100, 0},
                    LongRowsCase{"JustBeyondIt", CsvReader::kMaxRecordBytes, 1}),
    test::RowName{});

// Pieces handed out in turn, each a text repeated so many times.
class Pieces {
 public:
  struct Piece {
    std::string text;
    std::uint64_t times = 1;
  };
  explicit Pieces(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}
  bool next(std::string& piece) {
    while (at_ < pieces_.size() && done_ == pieces_[at_].times) {
      ++at_;
      done_ = 0;
    }
    if (at_ == pieces_.size()) {
      return false;
    }
    for (int i = 0; i < 64 && done_ < pieces_[at_].times; ++i, ++done_) {
      piece += pieces_[at_].text;
    }
    return true;
  }

 private:
  std::vector<Piece> pieces_;
  std::size_t at_ = 0;
  std::uint64_t done_ = 0;
};

test::ProgramRun hostile(std::vector<Pieces::Piece> pieces, OutputTally& tally) {
  Pieces input(std::move(pieces));
  return test::streamProgram(
      kProgram, {"--csv", "-"}, [&](std::string& piece) { return input.next(piece); },
      [&](std::string_view piece) { tally.take(piece); }, kAddressSpace);
}

const std::string kCommas(1 << 16, ',');
constexpr const char* kSectionRow = ",400,100,200,30,200,450,982,400,25\n";

TEST(StreamHostile, ARowOfAHundredMegabytesOfCommasIsInvalidInAFewMebibytes) {
  OutputTally tally("line 3");
  const test::ProgramRun run =
      hostile({{std::string("id,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\nB1") + kSectionRow},
               {kCommas, 100'000'000 / kCommas.size()},
               {std::string("\nB3") + kSectionRow}},
              tally);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_EQ(tally.lines, 4U);
  EXPECT_NE(tally.marked.find(",invalid,line 3: more than 262144 fields,"), std::string::npos)
      << tally.marked;
  EXPECT_EQ(tally.last.substr(0, 3), "B3,");
  EXPECT_LT(run.peakKilobytes, plainPeakKilobytes() + kHostileExtraKilobytes);
  RecordProperty("peak_kilobytes", std::to_string(run.peakKilobytes));
}

// 2000 rows of 100,000 commas each, every one with more fields than the header.
TEST(StreamHostile, ThousandsOfRowsOfCommasCostNoMoreThanOne) {
  OutputTally tally("line 2001,");
  const test::ProgramRun run = hostile(
      {{"id,bf,hf,bw,dPrime,AsPrime,d,As,fy,fc\n"}, {std::string(100000, ',') + "\n", 2000}},
      tally);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_EQ(tally.lines, 2001U);
  EXPECT_NE(tally.marked.find(
                ",invalid,\"line 2001, column 11: extra value \"\"\"\", beyond the header's 10 "
                "columns\","),
            std::string::npos)
      << tally.marked;
  EXPECT_LT(run.peakKilobytes, plainPeakKilobytes() + kHostileExtraKilobytes);
  RecordProperty("peak_kilobytes", std::to_string(run.peakKilobytes));
}

TEST(StreamHostile, AHeaderOfTwentyMegabytesOfCommasIsRefusedAtOnce) {
  OutputTally tally("");
  const auto start = std::chrono::steady_clock::now();
  const test::ProgramRun run = hostile({{kCommas, 20'000'000 / kCommas.size()}, {"\n"}}, tally);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(tally.lines, 0U);
  EXPECT_EQ(run.err, "tbeam-calc: standard input: the header names \"\" twice (columns 1 and 2)\n");
  EXPECT_LT(run.peakKilobytes, plainPeakKilobytes() + kHostileExtraKilobytes);
}

// A schedule of beams with bars and both moments, each checked and its steel required
// searched (a few dozen solves): a fiftieth as many rows, in the same small memory, and a
// summary of them on standard error. Every fourth beam is not OK.
TEST(Stream, ASchedulesBeamsWithBarsAndMomentsComeThroughInTheSameSmallMemory) {
  const std::uint64_t rows = std::max<std::uint64_t>(streamRows() / 50, 4);
  Pieces::Piece beams{"", rows / 4};
  for (const char* beam : {",1000,120,300,500,40,10,4D25,3D16,420,28,250,60\n",
                           ",1000,120,300,500,40,10,4D25 + 2D20 / 2D16,,420,28,400,\n",
                           ",1200,150,350,650,40,10,5D25 / 3D25,3D20,420,35,500,150\n",
                           ",1000,120,300,500,40,10,3#8,,420,28,300,\n"}) {
    beams.text.append("B").append(beam);
  }
  OutputTally tally("");
  Pieces input({{"mark,bf,hf,bw,h,cover,stirrup,bottom,top,fy,fc,Mu,MuNeg\n"}, beams});
  const test::ProgramRun run = test::streamProgram(
      kProgram, {"--csv", "-"}, [&](std::string& piece) { return input.next(piece); },
      [&](std::string_view piece) { tally.take(piece); });
  const std::uint64_t written = rows / 4 * 4;
  EXPECT_EQ(run.exitStatus, 3) << run.err;
  EXPECT_EQ(tally.lines, written + 1);
  EXPECT_EQ(run.err, "tbeam-calc: " + std::to_string(written) + " beams: " +
                         std::to_string(written / 4 * 3) + " OK, " + std::to_string(written / 4) +
                         " NOT OK (worst utilisation 1.22 at B), 0 invalid\n");
  EXPECT_LT(run.peakKilobytes, kPeakBoundKilobytes) << written << " beams";
  RecordProperty("rows", std::to_string(written));
  RecordProperty("peak_kilobytes", std::to_string(run.peakKilobytes));
}

}  // namespace
}  // namespace tbeam
