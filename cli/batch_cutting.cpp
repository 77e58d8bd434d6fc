#include "cli/batch_cutting.h"

#include <algorithm>
#include <new>

namespace tbeam {

namespace {

// How often a wait for input looks whether the cutting is to stop.
constexpr std::chrono::milliseconds kStopPoll{10};

}  // namespace

CuttingThread::CuttingThread(CsvCutter& cutter, std::size_t bytes, std::size_t records)
    : cutter_(cutter), bytes_(bytes), records_(records), thread_([this] { run(); }) {}

CuttingThread::~CuttingThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

CuttingThread::Piece* CuttingThread::next(std::optional<std::chrono::milliseconds> wait) {
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return cut_ != taken_ || outOfMemory_; };
  if (wait) {
    changed_.wait_for(lock, *wait, ready);
  } else {
    changed_.wait(lock, ready);
  }
  if (cut_ != taken_) {
    return &pieces_[taken_ % kPieces];
  }
  if (outOfMemory_) {
    throw std::bad_alloc();
  }
  return nullptr;
}

void CuttingThread::done() {
  {
    const std::lock_guard lock(mutex_);
    ++taken_;
  }
  changed_.notify_all();
}

void CuttingThread::resume() {
  {
    const std::lock_guard lock(mutex_);
    paused_ = false;
  }
  changed_.notify_all();
}

void CuttingThread::run() {
  try {
    cutAll();
  } catch (const std::bad_alloc&) {
    {
      const std::lock_guard lock(mutex_);
      outOfMemory_ = true;
    }
    changed_.notify_all();
  }
}

void CuttingThread::cutAll() {
  for (;;) {
    Piece* piece = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || cut_ - taken_ < kPieces; });
      if (stopping_) {
        return;
      }
      piece = &pieces_[cut_ % kPieces];
    }
    piece->firstRead = kNotYet;
    piece->stop = cutter_.fill(piece->piece, bytes_, records_, [&] { return beforeRead(*piece); });
    if (piece->firstRead == kNotYet) {
      piece->firstRead = Clock::now();
    }
    {
      const std::lock_guard lock(mutex_);
      ++cut_;
      paused_ = piece->stop == CsvCutter::Stop::Asked;
    }
    changed_.notify_all();
    if (piece->stop == CsvCutter::Stop::End) {
      return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || !paused_; });
  }
}

// The cutter is about to read, which may wait for input: rows read are handed on once the
// input has been quiet a while, and a stop is seen within kStopPoll while none comes.
bool CuttingThread::beforeRead(Piece& piece) {
  if (stopping()) {
    return true;
  }
  if (piece.piece.count == 0) {
    // Nothing waits: wait for input as long as it takes, but never in a read, which could
    // not be stopped.
    while (!cutter_.source().waitForInput(kStopPoll)) {
      if (stopping()) {
        return true;
      }
    }
    return false;
  }
  if (piece.firstRead == kNotYet) {
    piece.firstRead = Clock::now();
  }
  const Clock::time_point latest = piece.firstRead + kLongestWait;
  const Clock::time_point now = Clock::now();
  return now >= latest ||
         !cutter_.source().waitForInput(
             std::min(kQuietInput, std::chrono::ceil<std::chrono::milliseconds>(latest - now)));
}

bool CuttingThread::stopping() {
  const std::lock_guard lock(mutex_);
  return stopping_;
}

}  // namespace tbeam
