#pragma once
// Watches and steers the steps of safe writes from a test: holds writes at
// a gate until the test (or a timer thread) opens it, stops them at a step,
// and records which thread synced and which files were renamed into place.
// Install it for one test with SafeWriteProbe::Scope.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"

class SafeWriteProbe {
 public:
  // A write of a target holding this text stops at `step` with `answer`,
  // the system giving `error` as its cause (access refused unless said);
  // other writes go on.
  void stopAt(SafeWriteStep step, SafeWriteHookAnswer answer, std::string targetPart, int error = EACCES) {
    std::lock_guard<std::mutex> hold(lock_);
    stopStep_ = step;
    stopAnswer_ = answer;
    stopTarget_ = std::move(targetPart);
    stopError_ = error;
  }
  // While closed, writes wait before their sync (2 s at most, so a writer
  // that runs on the test's own thread cannot hang the test).
  void closeGate() {
    std::lock_guard<std::mutex> hold(lock_);
    gateOpen_ = false;
  }
  void openGate() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      gateOpen_ = true;
    }
    changed_.notify_all();
  }
  // Opens the gate from another thread after a while, as a slow disk ends.
  std::thread openGateAfter(std::chrono::milliseconds wait) {
    return std::thread([this, wait] {
      std::this_thread::sleep_for(wait);
      openGate();
    });
  }

  std::vector<std::thread::id> syncThreads() {
    std::lock_guard<std::mutex> hold(lock_);
    return syncThreads_;
  }
  // Targets in the order they were renamed into place.
  std::vector<std::string> renamed() {
    std::lock_guard<std::mutex> hold(lock_);
    return renamed_;
  }
  // Writes that got past the gate and synced.
  int synced() const { return synced_.load(); }

  struct Scope {
    explicit Scope(SafeWriteProbe& probe) {
      active() = &probe;
      kitSetSafeWriteHook(&SafeWriteProbe::hook);
    }
    ~Scope() {
      kitSetSafeWriteHook(nullptr);
      active() = nullptr;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

 private:
  static SafeWriteProbe*& active() {
    static SafeWriteProbe* probe = nullptr;
    return probe;
  }

  static SafeWriteHookAnswer hook(SafeWriteStep step, const std::string& target) {
    SafeWriteProbe* p = active();
    int error = 0;
    const SafeWriteHookAnswer answer = p ? p->onStep(step, target, error) : SafeWriteHookAnswer::goOn;
    // Last, so nothing after it changes what the write reads as its cause.
    if (answer != SafeWriteHookAnswer::goOn) errno = error;
    return answer;
  }

  SafeWriteHookAnswer onStep(SafeWriteStep step, const std::string& target, int& error) {
    std::unique_lock<std::mutex> hold(lock_);
    if (step == SafeWriteStep::beforeSync) {
      syncThreads_.push_back(std::this_thread::get_id());
      changed_.wait_for(hold, std::chrono::seconds(2), [&] { return gateOpen_; });
    }
    if (stopStep_ == step && !stopTarget_.empty() && target.find(stopTarget_) != std::string::npos) {
      error = stopError_;
      return stopAnswer_;
    }
    if (step == SafeWriteStep::beforeRename) synced_.fetch_add(1);
    if (step == SafeWriteStep::renamed) renamed_.push_back(target);
    return SafeWriteHookAnswer::goOn;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  bool gateOpen_ = true;
  SafeWriteStep stopStep_ = SafeWriteStep::written;
  SafeWriteHookAnswer stopAnswer_ = SafeWriteHookAnswer::goOn;
  std::string stopTarget_;
  int stopError_ = EACCES;
  std::vector<std::thread::id> syncThreads_;
  std::vector<std::string> renamed_;
  std::atomic<int> synced_{0};
};
