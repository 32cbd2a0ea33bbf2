#pragma once
// A mixer source that plays sound the main thread pushes as it decodes it
// (a movie's sound). The main thread queues stereo frames at the stream's
// own rate; the mixer takes them at that rate times the speed, resampled to
// the mix rate, at a linear gain. Both sides meet under one short lock
// around copying frames, never while decoding.

#include <cstdint>
#include <memory>

struct PcmStreamShared;

class KitPcmStream {
 public:
  // A stream of `rate` Hz holding up to `capacityFrames` queued frames, or
  // null when the mixer holds as many sources as it can.
  static std::unique_ptr<KitPcmStream> open(int rate, int capacityFrames);
  ~KitPcmStream();
  KitPcmStream(const KitPcmStream&) = delete;
  KitPcmStream& operator=(const KitPcmStream&) = delete;

  int rate() const { return rate_; }
  // Queues up to `frames` interleaved stereo frames; returns how many fit.
  int push(const float* stereo, int frames);
  // Drops what is queued; the next frame pushed is sample `position`.
  void restart(int64_t position);
  // The sample the mixer takes next, and the one after the last queued.
  int64_t position() const;
  int64_t queuedEnd() const;
  void setGain(float gain);
  void setSpeed(double speed);
  void setPlaying(bool playing);

 private:
  KitPcmStream(std::shared_ptr<PcmStreamShared> shared, void* source, int rate)
      : shared_(std::move(shared)), source_(source), rate_(rate) {}
  std::shared_ptr<PcmStreamShared> shared_;
  void* source_;  // the mixer's source, handed back when the stream goes
  int rate_;
};
