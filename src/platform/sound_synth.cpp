#include "platform/sound_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include "platform/log.h"
#include "platform/shared_library.h"

namespace {

// The library's own gain (0.2) leaves songs some 20 dB below sampled music
// at the same volume setting. At this gain a melody at full velocity peaks
// a few dB below a full-scale sample; denser passages sum higher and are
// held under the ceiling by the limiter below rather than clipped.
constexpr double kSynthGain = 3.2;
// The limiter: peaks above the ceiling are brought down at once (both
// channels alike, so the stereo image holds) and the gain recovers over
// the release time, slowly enough that a held loud chord is turned down
// rather than reshaped, fast enough that it does not duck the bar after.
constexpr float kLimiterCeiling = 0.89f;  // about -1 dB
constexpr double kLimiterReleaseSeconds = 0.15;

// The synthesizer library, opened when the first synthesizer is made (on
// the thread that loads the sound font, off the start's path).
#define KOVA_SYNTH_FUNCTIONS(SYNTH_FUNCTION)                                                                \
  SYNTH_FUNCTION(new_fluid_settings) SYNTH_FUNCTION(delete_fluid_settings) SYNTH_FUNCTION(new_fluid_synth)  \
  SYNTH_FUNCTION(delete_fluid_synth) SYNTH_FUNCTION(fluid_set_log_function)                                 \
  SYNTH_FUNCTION(fluid_settings_setint) SYNTH_FUNCTION(fluid_settings_setnum)                               \
  SYNTH_FUNCTION(fluid_synth_sfload) SYNTH_FUNCTION(fluid_synth_noteon) SYNTH_FUNCTION(fluid_synth_noteoff) \
  SYNTH_FUNCTION(fluid_synth_key_pressure) SYNTH_FUNCTION(fluid_synth_cc)                                   \
  SYNTH_FUNCTION(fluid_synth_program_change) SYNTH_FUNCTION(fluid_synth_channel_pressure)                   \
  SYNTH_FUNCTION(fluid_synth_pitch_bend) SYNTH_FUNCTION(fluid_synth_all_notes_off)                          \
  SYNTH_FUNCTION(fluid_synth_all_sounds_off) SYNTH_FUNCTION(fluid_synth_system_reset)                       \
  SYNTH_FUNCTION(fluid_synth_get_active_voice_count) SYNTH_FUNCTION(fluid_synth_write_float)

struct SynthFunctions {
#define KOVA_SYNTH_POINTER(name) decltype(&::name) name = nullptr;
  KOVA_SYNTH_FUNCTIONS(KOVA_SYNTH_POINTER)
#undef KOVA_SYNTH_POINTER
};

const LoadedLibrary<SynthFunctions>& loadSynthLibrary() {
  static const LoadedLibrary<SynthFunctions> library =
      kitLoadLibrary<SynthFunctions>(KOVA_FLUIDSYNTH_SONAME, [](void* handle, SynthFunctions& functions, std::string& why) {
        bool all = true;
        KOVA_SYNTH_FUNCTIONS(KIT_BIND_FUNCTION)
        return all;
      });
  return library;
}

// Only reached once open has made a synthesizer, so the library is there.
const SynthFunctions& synthLibrary() { return loadSynthLibrary().functions; }

}  // namespace

struct KitSynthParts {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  float limiterGain = 1.0f;
  float limiterRelease = 0.0f;  // the share of the way back to 1 per frame
  ~KitSynthParts() {
    // The synthesizer frees its sound fonts with it.
    if (synth) synthLibrary().delete_fluid_synth(synth);
    if (settings) synthLibrary().delete_fluid_settings(settings);
  }
};

// Called from the library's C frames, where an exception must not pass:
// a line that cannot be made (memory short while a font loads aside) is
// not logged.
void kitLogSynthError(int, const char* message, void*) noexcept {
  try {
    kitLogAdd(std::string("synth: ") + (message ? message : "") + "\n");
  } catch (...) {
  }
}

namespace {

// The library talks on standard error by default; only its errors matter,
// and they go to the kit's log.
void quietLibrary() {
  static const bool once = [] {
    synthLibrary().fluid_set_log_function(FLUID_PANIC, kitLogSynthError, nullptr);
    synthLibrary().fluid_set_log_function(FLUID_ERR, kitLogSynthError, nullptr);
    synthLibrary().fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    synthLibrary().fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    synthLibrary().fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

// The library reads a font's samples in OpenMP tasks with a worker thread
// per core, and the workers mostly spin while one thread parses the file:
// the load cost two thirds more processor time than on one thread and was
// no sooner done. The runtime comes with the library and may be absent,
// so it is looked up.
void readFontsOnThisThreadOnly() {
  using SetThreads = void (*)(int);
  static const auto setThreads =
      reinterpret_cast<SetThreads>(kitSharedLibrarySymbol(loadSynthLibrary().handle, "omp_set_num_threads"));
  if (setThreads) setThreads(1);
}

}  // namespace

KitSynth::KitSynth(std::unique_ptr<KitSynthParts> parts) : parts_(std::move(parts)) {}
KitSynth::~KitSynth() = default;

bool KitSynth::fontFileExists(const std::string& soundFontPath, std::string& error) {
  struct stat s {};
  if (stat(soundFontPath.c_str(), &s) == 0 && S_ISREG(s.st_mode)) return true;
  error = "no sound font at \"" + soundFontPath + "\"";
  return false;
}

std::unique_ptr<KitSynth> KitSynth::open(const std::string& soundFontPath, int rate, std::string& error) {
  if (!fontFileExists(soundFontPath, error)) return nullptr;
  if (!loadSynthLibrary().ready) {
    error = loadSynthLibrary().error;
    return nullptr;
  }
  quietLibrary();
  auto parts = std::make_unique<KitSynthParts>();
  parts->settings = synthLibrary().new_fluid_settings();
  if (!parts->settings) {
    error = "the synthesizer's settings could not be made";
    return nullptr;
  }
  synthLibrary().fluid_settings_setnum(parts->settings, "synth.sample-rate", rate);
  parts->limiterRelease = static_cast<float>(1.0 - std::exp(-1.0 / (kLimiterReleaseSeconds * std::max(rate, 1))));
  // Only the mixing thread calls it, so its own locking is dead weight.
  synthLibrary().fluid_settings_setint(parts->settings, "synth.threadsafe-api", 0);
  synthLibrary().fluid_settings_setint(parts->settings, "synth.cpu-cores", 1);
  // Nearly all of the synthesizer's time goes to its voices, a voice being
  // one sample layer of a note, its release tail included: interpolation,
  // reverb and chorus each cost a few hundredths of that. Busy songs leave
  // a hundred or more tails ringing at once; past the limit the quietest
  // released voices are dropped first, which is not heard. The modules the
  // games' songs were written for had 24 to 64 voices.
  synthLibrary().fluid_settings_setint(parts->settings, "synth.polyphony", kSynthPolyphony);
  // The library's own choice of the voice to drop favours young voices so
  // strongly that a stream of short notes takes the voice of a note held
  // for seconds, and a held pad or melody falls silent mid-note. A released
  // voice now always gives way before a held one; age only decides among
  // voices of the same kind.
  synthLibrary().fluid_settings_setnum(parts->settings, "synth.overflow.released", -10000);
  synthLibrary().fluid_settings_setnum(parts->settings, "synth.overflow.age", 100);
  // Songs ask for reverb and chorus by controllers 91 and 93; both are
  // cheap next to the voices, so both stay on.
  synthLibrary().fluid_settings_setint(parts->settings, "synth.reverb.active", 1);
  synthLibrary().fluid_settings_setint(parts->settings, "synth.chorus.active", 1);
  synthLibrary().fluid_settings_setnum(parts->settings, "synth.gain", kSynthGain);
  parts->synth = synthLibrary().new_fluid_synth(parts->settings);
  if (!parts->synth) {
    error = "the synthesizer could not be made";
    return nullptr;
  }
  readFontsOnThisThreadOnly();
  if (synthLibrary().fluid_synth_sfload(parts->synth, soundFontPath.c_str(), 1) == FLUID_FAILED) {
    error = "the sound font \"" + soundFontPath + "\" could not be read";
    return nullptr;
  }
  return std::unique_ptr<KitSynth>(new KitSynth(std::move(parts)));
}

void KitSynth::send(int status, int data1, int data2) {
  fluid_synth_t* s = parts_->synth;
  const int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80: synthLibrary().fluid_synth_noteoff(s, channel, data1); break;
    case 0x90:
      if (data2 == 0) synthLibrary().fluid_synth_noteoff(s, channel, data1);
      else synthLibrary().fluid_synth_noteon(s, channel, data1, data2);
      break;
    case 0xA0: synthLibrary().fluid_synth_key_pressure(s, channel, data1, data2); break;
    case 0xB0: synthLibrary().fluid_synth_cc(s, channel, data1, data2); break;
    case 0xC0: synthLibrary().fluid_synth_program_change(s, channel, data1); break;
    case 0xD0: synthLibrary().fluid_synth_channel_pressure(s, channel, data1); break;
    case 0xE0: synthLibrary().fluid_synth_pitch_bend(s, channel, data1 | (data2 << 7)); break;
    default: break;
  }
}

void KitSynth::releaseAll() { synthLibrary().fluid_synth_all_notes_off(parts_->synth, -1); }
void KitSynth::silenceAll() { synthLibrary().fluid_synth_all_sounds_off(parts_->synth, -1); }
void KitSynth::resetChannels() {
  silenceAll();
  synthLibrary().fluid_synth_system_reset(parts_->synth);
}

int KitSynth::activeVoices() const { return synthLibrary().fluid_synth_get_active_voice_count(parts_->synth); }

void KitSynth::render(float* out, int frames) {
  synthLibrary().fluid_synth_write_float(parts_->synth, frames, out, 0, 2, out, 1, 2);
  float gain = parts_->limiterGain;
  const float release = parts_->limiterRelease;
  for (int i = 0; i < frames; ++i) {
    float& left = out[2 * i];
    float& right = out[2 * i + 1];
    const float peak = std::max(std::abs(left), std::abs(right));
    const float room = peak > kLimiterCeiling ? kLimiterCeiling / peak : 1.0f;
    gain = room < gain ? room : gain + (room - gain) * release;
    left *= gain;
    right *= gain;
  }
  parts_->limiterGain = gain;
}
