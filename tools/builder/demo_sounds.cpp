/*
 * Synthesizes the demo's theme and decide chime as float samples and wraps them as WAV bytes
 * through buildWav. It also builds the Music common event that plays them, and writeDemoSounds
 * saves both sounds under the game's data folder.
 */
#include "builder/demo_sounds.h"

#include <cmath>
#include <numbers>

#include "builder/demo_game.h"
#include "builder/event_writer.h"
#include "builder/sound_writer.h"

namespace {

constexpr int32_t kVariableOperation = 121;
constexpr int32_t kSound = 140;
// Normal variable 99 tells whether the music has started; system variable
// 17 is the decide sound of choices.
constexpr int32_t kStartedVariable = 2'000'099;
constexpr int32_t kChoiceDecideSound = 9'000'017;

// A note of `seconds` at `hz`, a soft tone with a quick attack that dies
// away, added into `out` from frame `at`.
void addNote(std::vector<float>& out, size_t at, double hz, double seconds, float loudness) {
  // The frame count is seconds times the rate, truncated. Frames past the end of out are dropped,
  // so a late note is cut short rather than growing the buffer. The envelope rises linearly and
  // reaches 1 after 5 ms (t * 200 = 1), then decays by a factor of e^-3 over the note's length. A
  // second harmonic at 0.3 is added on top.
  const auto frames = static_cast<size_t>(seconds * kDemoSoundRate);
  for (size_t i = 0; i < frames && at + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kDemoSoundRate;
    const double envelope = std::min(1.0, t * 200.0) * std::exp(-3.0 * t / seconds);
    const double phase = 2.0 * std::numbers::pi * hz * t;
    out[at + i] += static_cast<float>(loudness * envelope * (std::sin(phase) + 0.3 * std::sin(2.0 * phase)));
  }
}

// The kind sits from bit 4 and the item from bit 8. Kind 2 with item 5 gives 0x20 | 0x500 = 0x520.
int32_t soundSettings(int32_t kind, int32_t item) { return (kind << 4) | (item << 8); }

}  // namespace

std::vector<uint8_t> makeDemoTheme() {
  // An intro chord, then eight steps of a pentatonic tune that loops.
  constexpr double kStep = 0.25;
  const double tune[8] = {523.25, 659.25, 783.99, 659.25, 587.33, 783.99, 880.0, 783.99};
  // The loop is 8 * 0.25 s = 2 seconds of frames, placed after kDemoThemeIntroFrames of intro. The
  // intro chord is added at frame 0 and lasts half a second.
  const size_t loopFrames = static_cast<size_t>(8 * kStep * kDemoSoundRate);
  std::vector<float> samples(kDemoThemeIntroFrames + loopFrames, 0.0f);
  for (double hz : {261.63, 329.63, 392.0}) addNote(samples, 0, hz, 0.5, 0.15f);
  for (int i = 0; i < 8; ++i) {
    const size_t at = kDemoThemeIntroFrames + static_cast<size_t>(i * kStep * kDemoSoundRate);
    addNote(samples, at, tune[i], kStep, 0.3f);
    // On every even step, a bass note two octaves down and two steps long is added under the tune.
    if (i % 2 == 0) addNote(samples, at, tune[i] / 4, 2 * kStep, 0.15f);
  }
  const auto last = static_cast<uint32_t>(samples.size() - 1);
  // The sampler chunk is given the intro's end and the index of the last sample, so the loop
  // region is the tune and the chord plays once.
  return buildWav(samples, 1, kDemoSoundRate, buildSamplerChunk(kDemoThemeIntroFrames, last));
}

std::vector<uint8_t> makeDemoDecideChime() {
  // The chime is 0.15 s long. The second, higher note starts a third of the way in and overlaps
  // the first.
  std::vector<float> samples(static_cast<size_t>(kDemoSoundRate * 0.15), 0.0f);
  addNote(samples, 0, 1318.5, 0.15, 0.35f);
  addNote(samples, samples.size() / 3, 1760.0, 0.1, 0.25f);
  return buildWav(samples, 1, kDemoSoundRate);
}

CommonEvent makeDemoMusicEvent() {
  CommonEvent music;
  music.name = "Music";
  // Starts by itself while variable 99 is 0.
  music.startCondition = 0x21;
  music.conditionCode = kStartedVariable;
  music.conditionValue = 0;
  // The commands set system variable 17 to the decide item, play the theme, then play the decide
  // sound. They then set variable 99 to 1, which stops the start condition from matching again.
  CommandList commands = {
      makeCommand(kVariableOperation, {kChoiceDecideSound, kDemoDecideItem, 0, 0}),
      makeCommand(kSound, {soundSettings(0, kDemoThemeItem), 30}),
      makeCommand(kSound, {soundSettings(2, kDemoDecideItem), 0}),
      makeCommand(kVariableOperation, {kStartedVariable, 1, 0, 0}),
      makeCommand(0),
  };
  commands.back().intArgs[0] = kEndOfListCode;
  music.commands = std::move(commands);
  return music;
}

// "Data/" is appended here, so callers pass the game folder. The loop stops at the first failed
// write and names its path in error.
bool writeDemoSounds(const std::string& gameFolder, std::string* error) {
  std::string data = gameFolder;
  if (!data.empty() && data.back() != '/') data += '/';
  data += "Data/";
  const std::pair<std::string, std::vector<uint8_t>> files[] = {
      {data + kDemoThemeFile, makeDemoTheme()},
      {data + kDemoDecideFile, makeDemoDecideChime()},
  };
  for (const auto& [path, bytes] : files) {
    if (!writeGameFile(path, bytes)) {
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}
