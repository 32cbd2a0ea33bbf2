#pragma once
// The software synthesizer that plays MIDI music: one General MIDI sound
// font loaded into one synthesizer. Made and destroyed on the main thread;
// every other call belongs to whoever mixes (the synthesizer keeps no lock
// of its own).

#include <memory>
#include <string>

struct KitSynthParts;

// The most voices (sample layers of notes, release tails included) that
// sound at once; beyond it the least audible voice gives way.
inline constexpr int kSynthPolyphony = 64;

// The library's log function for its errors (kept in the kit's log). It is
// called from the library's own frames, while a font loads aside too, so it
// never throws: a line that cannot be made for want of memory is dropped.
void kitLogSynthError(int level, const char* message, void* data) noexcept;

class KitSynth {
 public:
  // The synthesizer at `rate` Hz with the sound font at `soundFontPath`, or
  // null with the reason in `error`.
  static std::unique_ptr<KitSynth> open(const std::string& soundFontPath, int rate, std::string& error);
  // Whether `soundFontPath` names a file open could read; the reason in
  // `error` when not. Cheap: callers that load the font aside ask first.
  static bool fontFileExists(const std::string& soundFontPath, std::string& error);
  ~KitSynth();
  KitSynth(const KitSynth&) = delete;
  KitSynth& operator=(const KitSynth&) = delete;

  // One channel message: status byte 0x80 to 0xEF and its data bytes.
  void send(int status, int data1, int data2);
  // Releases every held note (tails ring out), or cuts every sound at once.
  void releaseAll();
  void silenceAll();
  // Programs, controllers and pitch bends back to their power-on values.
  void resetChannels();
  // Voices sounding now, tails included.
  int activeVoices() const;
  // Writes `frames` stereo frames, interleaved, over `out`: at about the
  // loudness of sampled music, never past -1 dB of full scale.
  void render(float* out, int frames);

 private:
  explicit KitSynth(std::unique_ptr<KitSynthParts> parts);
  std::unique_ptr<KitSynthParts> parts_;
};
