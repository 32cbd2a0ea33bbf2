#pragma once
// The threads that replay recorded draws band by band while the drawing
// thread goes on recording (draw_batch.h). Woken when a batch of draws
// starts handing work over, they drain whatever bands (and pieces of the
// flush) have draws waiting and look again, yielding the processor in
// between, until the batch ends (or a while brings nothing new), then
// wait to be woken again. The drawing
// thread thus makes about one wake-up call per batch rather than one per
// run of draws, and the workers are awake when the flush comes.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class KitBandWorkers {
 public:
  // drain(worker) replays every band or piece it can claim and returns
  // whether it found any; the workers keep looking while active is not 0.
  KitBandWorkers(int workers, bool (*drain)(int worker), const std::atomic<int>& active);
  ~KitBandWorkers();
  KitBandWorkers(const KitBandWorkers&) = delete;
  KitBandWorkers& operator=(const KitBandWorkers&) = delete;

  // The workers asked for, less those the system had no thread for (known
  // once the first worker has started the rest): a pool short of its count
  // is made again, and so tries for its threads again.
  int workers() const { return running_.load(std::memory_order_relaxed); }
  // Wakes the workers waiting for a batch, if any; cheap when none waits.
  void wake() {
    if (waiting_.load(std::memory_order_relaxed) > 0) wakeNow();
  }

 private:
  void wakeNow();
  void work(int worker);

  bool (*drain_)(int);
  const std::atomic<int>& active_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t wakes_ = 0;
  bool started_ = false;  // every worker's thread is running
  bool stop_ = false;
  std::atomic<int> waiting_{0};
  std::atomic<int> running_{0};
};
