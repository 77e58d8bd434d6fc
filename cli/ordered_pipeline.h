#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tbeam {

// Items filled in order on the calling thread, processed on worker threads in any order,
// and written in order on the calling thread again. A fixed ring of items is reused, so
// nothing is allocated once it runs. Without workers, or when not all of them can be
// started, each item is processed on the calling thread as it is submitted. What process
// throws reaches the calling thread when that item's turn to be written comes; after it,
// or after a failed write, nothing more is written.
template <typename Item>
class OrderedPipeline {
 public:
  using Process = std::function<void(Item&, unsigned worker)>;  // worker: 0 to workers - 1
  using Write = std::function<bool(Item&)>;                     // false: the write failed

  OrderedPipeline(unsigned workers, std::size_t items, Process process, Write write)
      : slots_(items < 1 ? 1 : items), process_(std::move(process)), write_(std::move(write)) {
    try {
      threads_.reserve(workers);
      for (unsigned i = 0; i < workers; ++i) {
        threads_.emplace_back([this, i] { work(i); });
      }
    } catch (const std::system_error&) {
      stop();  // the calling thread alone, rather than workers that may be too few
    } catch (const std::bad_alloc&) {
      stop();
    }
  }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;
  ~OrderedPipeline() { stop(); }

  // Threads running; 0 when the calling thread processes every item.
  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

  // The item to fill next, after writing the oldest when every item is in use; the same
  // one until it is submitted. nullptr once the pipeline has stopped.
  Item* next() {
    while (!failed_ && submitted_ - written_ == ring()) {
      writeOldest();
    }
    return failed_ ? nullptr : &slot(submitted_).item;
  }

  // Hands the item from next() on to be processed.
  void submit() {
    if (threads_.empty()) {
      run(slot(submitted_++), 0);
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      ++submitted_;
    }
    submittedChanged_.notify_one();
  }

  // The oldest item submitted and not yet written, or nullptr. A worker may be processing
  // it: read only what process leaves alone.
  const Item* oldest() const { return written_ == submitted_ ? nullptr : &slot(written_).item; }

  // Waits for the oldest item submitted and writes it; false when there was none or the
  // pipeline has stopped.
  bool writeOldest() {
    if (failed_ || written_ == submitted_) {
      return false;
    }
    Slot& oldest = slot(written_++);
    {
      std::unique_lock lock(mutex_);
      slotDone_.wait(lock, [&] { return oldest.done; });
      oldest.done = false;
    }
    failed_ = true;  // unless the write below is made and works
    if (oldest.error) {
      std::rethrow_exception(std::exchange(oldest.error, nullptr));
    }
    failed_ = !write_(oldest.item);
    return !failed_;
  }

  // Writes the items at the front that are done, without waiting for any.
  bool writeDone() {
    while (!failed_ && written_ != submitted_ && isDone(slot(written_))) {
      writeOldest();
    }
    return !failed_;
  }

  // Waits for every item submitted and writes them.
  bool drain() {
    while (writeOldest()) {
    }
    return !failed_;
  }

  bool failed() const { return failed_; }

 private:
  struct Slot {
    Item item{};
    bool done = false;  // guarded by mutex_
    std::exception_ptr error;
  };

  // Items are counted from the start; an item's place in the ring is its count modulo
  // the ring's size. Without workers each item is written before the next is filled, so
  // the first alone is used, and only it takes memory as it is filled.
  std::size_t ring() const { return threads_.empty() ? 1 : slots_.size(); }
  Slot& slot(std::size_t count) { return slots_[count % ring()]; }
  const Slot& slot(std::size_t count) const { return slots_[count % ring()]; }

  bool isDone(const Slot& slot) {
    const std::lock_guard lock(mutex_);
    return slot.done;
  }

  void run(Slot& slot, unsigned worker) {
    try {
      process_(slot.item, worker);
    } catch (...) {
      slot.error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      slot.done = true;
    }
    slotDone_.notify_one();  // only the calling thread waits
  }

  // Takes the items in the order they were submitted, each by one worker.
  void work(unsigned worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
      submittedChanged_.wait(lock, [&] { return stopping_ || taken_ != submitted_; });
      if (stopping_) {
        return;
      }
      Slot& taken = slot(taken_++);
      lock.unlock();
      run(taken, worker);
      lock.lock();
    }
  }

  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    submittedChanged_.notify_all();
    for (std::thread& thread : threads_) {
      thread.join();
    }
    threads_.clear();
    stopping_ = false;
  }

  std::vector<Slot> slots_;
  Process process_;
  Write write_;
  std::size_t submitted_ = 0;  // changed under mutex_ when there are workers
  std::size_t taken_ = 0;      // guarded by mutex_
  std::size_t written_ = 0;    // calling thread only
  bool failed_ = false;        // calling thread only
  bool stopping_ = false;      // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable submittedChanged_;
  std::condition_variable slotDone_;
  std::vector<std::thread> threads_;
};

}  // namespace tbeam
