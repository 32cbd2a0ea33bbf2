#pragma once
// The mixer behind the kit's sound handles (not part of the kit's
// interface). Each sound handle owns one voice. Voices live in the mixer:
// the main thread never touches one after creating it, but sends commands
// that the mixer applies before its next block. While no mixing thread runs
// (no device, or tests pulling samples themselves) commands apply at once on
// the caller's thread, so nothing piles up.
//
// What the main thread needs to know back (position, a play that ended) is
// published through the voice's status record, which both sides hold.
//
// Mixing never allocates or frees: the main thread gives the mixer room for
// every voice it adds before it adds it, and frees a removed voice (or an
// outgrown list) itself once the mixer has let go of it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound_decoder.h"

// A loaded sound, shared by all voices that play it; never changes once
// made.
struct SoundData {
  SoundFormat format;
  SoundBytes bytes;        // the file, for voices that decode while playing
  std::vector<float> pcm;  // the decoded frames, for sounds held decoded
  bool streamed = false;
  int64_t frames() const { return format.frames < 0 ? 0 : format.frames; }
};

struct VoiceStatus {
  std::atomic<int64_t> position{0};       // source frame
  std::atomic<uint32_t> endedPlay{0};     // serial of the last play that ran out
  std::atomic<uint32_t> appliedSerial{0};  // last position command applied
};

struct Voice;

// Music made while mixing rather than read from a file (a synthesizer).
// Once added, only whoever mixes calls render; the mixer owns it and the
// main thread frees it after a Remove, like a voice.
class MixerSource {
 public:
  virtual ~MixerSource() = default;
  // Adds `frames` (at most kVoiceBlockFrames) stereo frames at `rate` into
  // `bus`.
  virtual void render(float* bus, int frames, int rate) = 0;
};

// The most sources the mixer holds at once.
inline constexpr size_t kMaxMixerSources = 16;

// Grow hands the mixer a larger, empty list for its voices; the old one
// comes back like a removed voice.
enum class VoiceCommandType { Add, Remove, Grow, Play, Stop, Seek, Gain, Frequency, LoopStart, LoopEnd, AddSource, RemoveSource };

struct VoiceCommand {
  VoiceCommandType type;
  Voice* voice;
  int64_t value = 0;   // frame, frequency in Hz
  float gain = 0.0f;
  uint32_t serial = 0;  // Play: the play's serial; Seek/Play from top: the position serial
  bool flag = false;    // Play: loop; Play: from the top
  uint32_t positionSerial = 0;
  std::vector<Voice*>* list = nullptr;  // Grow
  MixerSource* source = nullptr;        // AddSource, RemoveSource
};

// A voice for a sound, made on the main thread (decoder and resampler are
// allocated here, never while mixing). Hand it to the mixer with Add.
Voice* createVoice(std::shared_ptr<const SoundData> data, std::shared_ptr<VoiceStatus> status);

// Main thread only.
void mixerSubmit(const VoiceCommand& command);

// Main thread: hands a source to the mixer, or false (and frees it) when
// the mixer holds kMaxMixerSources already. Removing gives the mixer's
// ownership back to be freed once it has let go.
bool mixerAddSource(std::unique_ptr<MixerSource> source);
void mixerRemoveSource(MixerSource* source);

// Mixes `frames` stereo frames (interleaved, float, -1..1) at the mix rate,
// overwriting `out`. Called by the mixing thread, or by the caller while no
// thread runs.
void mixerRender(float* out, int frames);

// The rate voices are mixed at. Changing it re-tunes every voice; only
// while no mixing thread runs.
int mixerRate();
void mixerSetRate(int hz);

// Whether a mixing thread owns the voices; while it does, commands queue.
void mixerSetThreaded(bool threaded);
bool mixerThreaded();

// For tests, main thread, while nothing mixes: the voices the mixer holds,
// and the removed voices and lists waiting for it to let go.
size_t mixerVoiceCount();
size_t mixerRetiredCount();
