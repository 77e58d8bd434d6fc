#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/csv_cutter.h"

// The input of a batch cut into pieces on a thread of its own, a piece ahead of the thread
// that hands them on and writes the output, so that neither waits for the other's work.
namespace tbeam {

class CuttingThread {
 public:
  using Clock = std::chrono::steady_clock;
  // A piece's first record has not been read yet.
  static constexpr Clock::time_point kNotYet = Clock::time_point::max();
  // When a piece holds rows and the input pauses this long, the piece is handed on; it is
  // at the latest once its first row has waited kLongestWait. With no rows read, the
  // input is waited for as long as it takes.
  static constexpr std::chrono::milliseconds kQuietInput{10};
  static constexpr std::chrono::milliseconds kLongestWait{50};

  struct Piece {
    CsvPiece piece;
    CsvCutter::Stop stop = CsvCutter::Stop::Full;
    Clock::time_point firstRead = kNotYet;  // when its first record was read
  };

  // Starts the thread; throws std::system_error (or std::bad_alloc) when it cannot.
  CuttingThread(CsvCutter& cutter, std::size_t bytes, std::size_t records);
  CuttingThread(const CuttingThread&) = delete;
  CuttingThread& operator=(const CuttingThread&) = delete;
  // Stops cutting, within a hundredth of a second or so even when no input comes.
  ~CuttingThread();

  // The next piece, once it is cut; nullptr when none came within wait (without one, it
  // waits as long as it takes). Throws std::bad_alloc when the cutting ran out of memory.
  // The piece is the caller's until done().
  Piece* next(std::optional<std::chrono::milliseconds> wait);
  void done();
  // After a piece handed on because the input paused, the next read waits for this, so that
  // the rows before a pause are written before the input is waited for again.
  void resume();

 private:
  static constexpr std::size_t kPieces = 2;  // one cut, one being cut

  void run();
  void cutAll();
  bool beforeRead(Piece& piece);
  bool stopping();

  CsvCutter& cutter_;
  std::size_t bytes_, records_;
  std::array<Piece, kPieces> pieces_;
  std::size_t cut_ = 0;    // pieces cut, guarded by mutex_
  std::size_t taken_ = 0;  // pieces given back by done(), guarded by mutex_
  bool stopping_ = false, outOfMemory_ = false, paused_ = false;  // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace tbeam
