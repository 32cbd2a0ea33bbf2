// MIDI files written here, played through the synthesizer and pulled out of
// the mixer: sound, key, volume, tempo, position, stop and pause, and the
// files and sound fonts the player refuses.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

#include "builder/midi_writer.h"
#include "media/midi_player.h"
#include "media/midi_sound_font.h"
#include "media/midi_startup.h"
#include "media/sound_information.h"
#include "sound_test_support.h"

namespace {

using soundfix::kMixRate;

// Four beats at 120 a minute (2000 ms), 480 ticks a beat: a flute holding
// one note on channel 0 (an ocarina: nearly one pure tone) and a piano
// note on channel 1 in the second half.
std::vector<uint8_t> twoChannelSong(int flutePitch = 60) {
  MidiTrack tempo = {midiTempo(0, 500000)};
  MidiTrack flute = {midiProgram(0, 0, 79)};
  addMidiNote(flute, 0, 1900, 0, flutePitch);
  MidiTrack piano = {midiProgram(0, 1, 0)};
  addMidiNote(piano, 960, 900, 1, 64);
  return buildMidiFile(1, 480, {tempo, flute, piano}, 1920);
}

class MidiPlayerTest : public SoundManagerTest {
 protected:
  // The sound font loads once for the whole binary.
  static void SetUpTestSuite() {
    kitSetSoundMixRate(kMixRate);
    std::string error;
    ASSERT_TRUE(openMidiPlayer(findMidiSoundFont(), error)) << error;
  }
  // Other suites expect a program without MIDI.
  static void TearDownTestSuite() { closeMidiPlayer(); }

  void SetUp() override {
    SoundManagerTest::SetUp();
    ASSERT_TRUE(midiPlayerReady());
    add(1, twoChannelSong());
    callMidi(midi().setMasterVolume, 0);
    callMidi(midi().setMasterTempo, 1.0f);
  }
  void TearDown() override {
    callMidi(midi().stop, 0);
    clearMidiList();
    SoundManagerTest::TearDown();
  }

  static const MidiPlayer& midi() { return getMidiPlayer(); }
  static void add(int listNumber, const std::vector<uint8_t>& bytes) {
    callMidi(midi().addListFromMemory, bytes.data(), static_cast<int32_t>(bytes.size()), 1, listNumber);
  }

  // `ms` of the mix, interleaved stereo.
  static std::vector<float> render(int ms) {
    std::vector<float> out(static_cast<size_t>(kMixRate / 1000 * ms) * 2);
    kitMixSound(out.data(), static_cast<int>(out.size() / 2));
    return out;
  }
  static float peak(const std::vector<float>& samples) {
    float p = 0;
    for (float s : samples) p = std::max(p, std::abs(s));
    return p;
  }
  // The pitch of the left channel in Hz: the shortest lag whose
  // autocorrelation comes close to the best, so overtones do not count.
  static double pitch(const std::vector<float>& samples) {
    const size_t frames = std::min<size_t>(samples.size() / 2, 4096) - 1200;
    std::vector<double> score(1200, 0.0);
    for (size_t lag = 20; lag < score.size(); ++lag)
      for (size_t i = 0; i < frames; ++i) score[lag] += samples[2 * i] * samples[2 * (i + lag)];
    const double best = *std::max_element(score.begin(), score.end());
    for (size_t lag = 21; lag + 1 < score.size(); ++lag)
      if (score[lag] >= 0.9 * best && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1])
        return static_cast<double>(kMixRate) / static_cast<double>(lag);
    return 0;
  }
  static int32_t positionMs() {
    uint8_t record[20];
    std::memset(record, 0xEE, sizeof record);
    callMidi(midi().getPlayerStatus, record, 20);
    int32_t v;
    std::memcpy(&v, record + 8, 4);
    return v;
  }
  static int32_t lengthMs(int listNumber) {
    uint8_t record[36];
    callMidi(midi().getSmfInformation, record, 36, listNumber);
    int32_t v;
    std::memcpy(&v, record + 4, 4);
    return v;
  }
};

// One tick at 120 a minute and 480 ticks a beat is about 1 ms.
constexpr int kTickMs = 2;

TEST_F(MidiPlayerTest, ASongSoundsOnlyWhilePlaying) {
  EXPECT_EQ(peak(render(100)), 0.0f) << "nothing plays before play";
  callMidi(midi().play, 1, 1, 0, 0, 0);
  const std::vector<float> first = render(500);
  EXPECT_GT(peak(first), 0.02f);
  // Both channels are heard in the second half of the song.
  const float flute = peak(render(400));
  EXPECT_GT(peak(render(500)), flute * 0.9f);
}

TEST_F(MidiPlayerTest, KeyShiftRaisesThePitchBySemitonesButNotPastTheRange) {
  struct Case {
    int key;
    double ratio;  // of crossings against key 0
  } cases[] = {{12, 2.0}, {-12, 0.5}, {7, 1.498}};
  callMidi(midi().play, 1, 1, 0, 0, 0);
  render(200);
  const double base = pitch(render(100));
  EXPECT_NEAR(base, 261.6, 261.6 * 0.03) << "middle C";
  for (const Case& c : cases) {
    callMidi(midi().play, 1, 1, 0, 0, c.key);
    render(200);
    EXPECT_NEAR(pitch(render(100)) / base, c.ratio, c.ratio * 0.04) << c.key;
  }
  // Keys beyond two octaves count as two octaves.
  callMidi(midi().play, 1, 1, 0, 0, 40);
  render(200);
  EXPECT_NEAR(pitch(render(100)) / base, 4.0, 0.16);
}

TEST_F(MidiPlayerTest, MasterVolumeMinus127IsSilentAndLevelsAreOrdered) {
  callMidi(midi().setMasterVolume, -127);
  callMidi(midi().play, 1, 1, 0, 0, 0);
  EXPECT_EQ(peak(render(500)), 0.0f);
  float last = 0;
  for (int level : {-100, -50, 0}) {
    callMidi(midi().play, 1, 1, 0, 0, 0);
    callMidi(midi().setMasterVolume, level);
    const float p = peak(render(400));
    EXPECT_GT(p, last) << level;
    last = p;
  }
}

TEST_F(MidiPlayerTest, PositionAndLengthAreInMillisecondsAndTempoScalesTheRun) {
  EXPECT_EQ(lengthMs(1), 2000);
  EXPECT_EQ(lengthMs(7), 0) << "nothing registered";
  struct Case {
    float tempo;
    int startMs, renderMs, positionMs;
  } cases[] = {{1.0f, 0, 750, 750}, {2.0f, 0, 500, 1000}, {0.5f, 0, 1000, 500}, {1.0f, 1500, 750, 250},
               {2.0f, 0, 1250, 500}};
  for (const Case& c : cases) {
    callMidi(midi().setMasterTempo, c.tempo);
    callMidi(midi().play, 1, 1, c.startMs, 0, 0);
    EXPECT_NEAR(positionMs(), c.startMs, kTickMs);
    render(c.renderMs);
    EXPECT_NEAR(positionMs(), c.positionMs, kTickMs) << c.tempo << " from " << c.startMs;
  }
}

TEST_F(MidiPlayerTest, StopSilencesAndPauseHoldsThePositionForRestart) {
  callMidi(midi().play, 1, 1, 0, 0, 0);
  render(300);
  callMidi(midi().pause);
  const int32_t held = positionMs();
  EXPECT_EQ(peak(render(200)), 0.0f);
  EXPECT_EQ(positionMs(), held);
  callMidi(midi().restart);
  EXPECT_GT(peak(render(200)), 0.02f);
  EXPECT_NEAR(positionMs(), held + 200, kTickMs);
  callMidi(midi().stop, 0);
  EXPECT_EQ(peak(render(200)), 0.0f);
  // Play starts again from the position it is given.
  callMidi(midi().play, 1, 1, 100, 0, 0);
  EXPECT_GT(peak(render(200)), 0.02f);
  EXPECT_NEAR(positionMs(), 300, kTickMs);
}

TEST_F(MidiPlayerTest, TheSoundManagerPlaysAndFadesAMidiBgm) {
  writeFile("bgm/song.mid", twoChannelSong());
  setSounds(kSoundBgm, {{"bgm/a.wav"}, {"bgm/song.mid", 100, 200}});
  sizeSoundTables();
  playSound(kSoundBgm, 1, 0, 0, -1);
  ASSERT_TRUE(soundManager.bgmIsMidi);
  EXPECT_EQ(soundManager.midiListNumber, 2);
  EXPECT_EQ(lengthMs(2), 2000);
  for (int f = 0; f < 3; ++f) updateSound();
  EXPECT_GT(peak(render(300)), 0.02f);
  EXPECT_NEAR(positionMs(), 600, kTickMs) << "at the item's tempo of 200";
  // A fade out of four frames ends in silence and a stop.
  playSound(kSoundBgm, -1, 4, 0, -1);
  for (int f = 0; f < 6; ++f) updateSound();
  EXPECT_EQ(peak(render(100)), 0.0f);
}

TEST_F(MidiPlayerTest, SoundInformationReadsAMidiBgmFromThePlayer) {
  writeFile("bgm/song.mid", twoChannelSong());
  setSounds(kSoundBgm, {{"bgm/a.wav"}, {"bgm/song.mid"}});
  sizeSoundTables();
  playSound(kSoundBgm, 1, 0, 0, -1);
  ASSERT_TRUE(soundManager.bgmIsMidi);
  render(300);
  EXPECT_EQ(readSoundInformation(kBgmItemInfo), 1);
  EXPECT_NEAR(readSoundInformation(kBgmPositionInfo), 300, kTickMs);
  EXPECT_EQ(readSoundInformation(kBgmLengthInfo), 2000);
  // Past the end the song has looped.
  render(1900);
  EXPECT_NEAR(readSoundInformation(kBgmPositionInfo), 200, kTickMs);
  // Without the player's entry points the values read 0.
  const MidiPlayer saved = midi();
  getMidiPlayer() = MidiPlayer();
  EXPECT_EQ(readSoundInformation(kBgmPositionInfo), 0);
  EXPECT_EQ(readSoundInformation(kBgmLengthInfo), 0);
  getMidiPlayer() = saved;
}

TEST_F(MidiPlayerTest, ADamagedFileIsReportedAndNotRegistered) {
  std::vector<uint8_t> cut = twoChannelSong();
  cut.resize(cut.size() - 5);
  const int before = reportCount();
  add(2, cut);
  EXPECT_EQ(reportCount(), before + 1);
  EXPECT_EQ(lengthMs(2), 0);
  callMidi(midi().play, 1, 2, 0, 0, 0);
  EXPECT_EQ(peak(render(200)), 0.0f);
  // A deleted number plays nothing either.
  callMidi(midi().deleteListItem, 1);
  callMidi(midi().play, 1, 1, 0, 0, 0);
  EXPECT_EQ(peak(render(200)), 0.0f);
}

TEST_F(MidiPlayerTest, AMissingSoundFontLeavesThePlayerWithoutEntryPoints) {
  closeMidiPlayer();
  EXPECT_FALSE(midiPlayerReady());
  EXPECT_EQ(getMidiPlayer().play, nullptr);
  setMidiSoundFont(folder_.path() + "missing.sf2");
  EXPECT_FALSE(startMidiPlayer());
  EXPECT_FALSE(midiPlayerReady());
  setMidiSoundFont("");
  std::string error;
  ASSERT_TRUE(openMidiPlayer(findMidiSoundFont(), error)) << error;
}

// The font is held back by a loader that keeps its task until the test
// runs it.
class MidiFontAsideTest : public MidiPlayerTest {
 protected:
  void SetUp() override {
    MidiPlayerTest::SetUp();
    closeMidiPlayer();
    setMidiFontLoader([this](std::function<void()> load) { loads_.push_back(std::move(load)); });
  }
  void TearDown() override {
    closeMidiPlayer();
    setMidiFontLoader({});
    for (auto& load : loads_) load();
    std::string error;
    ASSERT_TRUE(openMidiPlayer(findMidiSoundFont(), error)) << error;
    MidiPlayerTest::TearDown();
  }
  std::vector<std::function<void()>> loads_;
};

TEST_F(MidiFontAsideTest, StartUpReturnsBeforeTheFontAndAnEarlySongPlaysFromItsStartWhenItArrives) {
  ASSERT_TRUE(startMidiPlayer());
  ASSERT_EQ(loads_.size(), 1u);
  EXPECT_FALSE(midiFontLoaded());
  ASSERT_TRUE(midiPlayerReady()) << "the entry points are there while the font loads";
  add(1, twoChannelSong());
  callMidi(midi().play, 1, 1, 0, 0, 0);
  EXPECT_EQ(peak(render(300)), 0.0f);
  EXPECT_EQ(positionMs(), 0) << "the song waits at its start";
  loads_.front()();
  EXPECT_TRUE(midiFontLoaded());
  // The flute's note at the very start is heard, and time runs from 0.
  EXPECT_GT(peak(render(100)), 0.02f);
  EXPECT_NEAR(positionMs(), 100, 10);
  // A song asked to start later still starts there.
  callMidi(midi().play, 1, 1, 1000, 0, 0);
  render(50);
  EXPECT_NEAR(positionMs(), 1050, 10);
}

TEST_F(MidiFontAsideTest, ShutdownWaitsForTheFontStillBeingRead) {
  ASSERT_TRUE(startMidiPlayer());
  ASSERT_EQ(loads_.size(), 1u);
  const std::function<void()> load = std::move(loads_.front());
  loads_.clear();
  std::atomic<bool> waited{false};
  std::thread shutdown([&waited] {
    waitForMidiFontLoads();
    waited = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(waited);
  load();
  shutdown.join();
  EXPECT_TRUE(waited);
}

// A load that memory ran out on while it was handed over will never end
// by itself: the end of the program does not wait for it.
TEST_F(MidiFontAsideTest, ALoadThatCouldNotBeHandedOverIsNotWaitedFor) {
  setMidiFontLoader([](std::function<void()>) { throw std::bad_alloc(); });
  EXPECT_THROW(startMidiPlayer(), std::bad_alloc);
  std::atomic<bool> waited{false};
  std::thread shutdown([&waited] {
    waitForMidiFontLoads();
    waited = true;
  });
  // The wait for a load still out lasts ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!waited && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(waited);
  shutdown.join();
}

TEST_F(MidiFontAsideTest, ClosingOrReopeningWhileTheFontLoadsIsSafe) {
  ASSERT_TRUE(startMidiPlayer());
  closeMidiPlayer();
  loads_.at(0)();  // arrives after its player is gone
  EXPECT_FALSE(midiFontLoaded());
  // A reset: closed and opened again while the first load is still out.
  ASSERT_TRUE(startMidiPlayer());
  ASSERT_TRUE(startMidiPlayer()) << "opening again keeps the player";
  ASSERT_EQ(loads_.size(), 2u);
  closeMidiPlayer();
  ASSERT_TRUE(startMidiPlayer());
  ASSERT_EQ(loads_.size(), 3u);
  loads_.at(1)();
  EXPECT_FALSE(midiFontLoaded()) << "an old load does not feed the new player";
  add(1, twoChannelSong());
  callMidi(midi().play, 1, 1, 0, 0, 0);
  EXPECT_EQ(peak(render(100)), 0.0f);
  loads_.at(2)();
  EXPECT_TRUE(midiFontLoaded());
  EXPECT_GT(peak(render(100)), 0.02f);
}

// The player's own start holds the font back until it is wanted: a song
// played first asks for it itself, and its opening notes wait for it.
TEST_F(MidiFontAsideTest, AFontHeldUntilWantedIsAskedForByTheFirstSongAndItsStartIsHeard) {
  ASSERT_TRUE(startMidiPlayer(MidiFontLoad::WhenWanted));
  EXPECT_TRUE(loads_.empty()) << "nothing is read at start";
  ASSERT_TRUE(midiPlayerReady());
  add(1, twoChannelSong());
  EXPECT_TRUE(loads_.empty()) << "registering a song does not read it";
  callMidi(midi().play, 1, 1, 0, 0, 0);
  ASSERT_EQ(loads_.size(), 1u) << "the first song asks for the font";
  EXPECT_EQ(peak(render(300)), 0.0f);
  EXPECT_EQ(positionMs(), 0) << "the song waits at its start";
  callMidi(midi().play, 1, 1, 0, 0, 0);
  wantMidiFont();
  EXPECT_EQ(loads_.size(), 1u) << "asked for once";
  loads_.front()();
  EXPECT_TRUE(midiFontLoaded());
  EXPECT_GT(peak(render(100)), 0.02f) << "the opening note is heard";
  EXPECT_NEAR(positionMs(), 100, 10);
}

TEST_F(MidiFontAsideTest, AFontHeldUntilWantedIsReadWhenWantedAndNotAfterItsPlayerCloses) {
  ASSERT_TRUE(startMidiPlayer(MidiFontLoad::WhenWanted));
  wantMidiFont();
  ASSERT_EQ(loads_.size(), 1u);
  loads_.front()();
  EXPECT_TRUE(midiFontLoaded());
  add(1, twoChannelSong());
  callMidi(midi().play, 1, 1, 0, 0, 0);
  EXPECT_GT(peak(render(100)), 0.02f) << "a song after the font plays at once";

  // A player closed (a reset) before its font was wanted drops the load.
  closeMidiPlayer();
  ASSERT_TRUE(startMidiPlayer(MidiFontLoad::WhenWanted));
  closeMidiPlayer();
  wantMidiFont();
  EXPECT_EQ(loads_.size(), 1u);
  // Opened at once, it reads at once as before.
  ASSERT_TRUE(startMidiPlayer());
  EXPECT_EQ(loads_.size(), 2u);
  wantMidiFont();
  EXPECT_EQ(loads_.size(), 2u);
}

// A piano melody at full velocity, one note at a time, on the channel's
// power-on volume.
std::vector<uint8_t> fullVelocityMelody() {
  MidiTrack tempo = {midiTempo(0, 500000)};
  MidiTrack piano = {midiProgram(0, 0, 0)};
  const int keys[] = {60, 64, 67, 72, 67, 64, 60, 62};
  for (uint32_t i = 0; i < 8; ++i) addMidiNote(piano, i * 240, 230, 0, keys[i], 127);
  return buildMidiFile(1, 480, {tempo, piano}, 1920);
}

// A loud passage: strings, brass and organ holding a four-note chord each
// at full velocity, twelve notes and more voices than that sounding at once.
std::vector<uint8_t> loudChords() {
  MidiTrack tempo = {midiTempo(0, 500000)};
  std::vector<MidiTrack> tracks = {tempo};
  const int programs[] = {48, 61, 19};
  for (int channel = 0; channel < 3; ++channel) {
    MidiTrack t = {midiProgram(0, channel, programs[channel])};
    for (int key : {48, 55, 60, 64}) addMidiNote(t, 0, 1800, channel, key + 12 * (channel == 1), 127);
    tracks.push_back(t);
  }
  return buildMidiFile(1, 480, tracks, 1920);
}

// One second of full-scale sine at 440 Hz, mono.
std::vector<uint8_t> fullScaleSine() {
  std::vector<float> samples(kMixRate);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(std::sin(2 * 3.14159265358979 * 440 * static_cast<double>(i) / kMixRate));
  return soundfix::makeWav(samples, 1, kMixRate);
}

// Both kinds of background music at the same volume setting come out at
// about the same loudness: a melody at full velocity peaks within 6 dB of
// a full-scale sampled sound, and a loud passage does not clip the mix.
TEST_F(MidiPlayerTest, MidiMusicIsAboutAsLoudAsSampledMusic) {
  writeFile("bgm/sine.wav", fullScaleSine());
  writeFile("bgm/melody.mid", fullVelocityMelody());
  writeFile("bgm/chords.mid", loudChords());
  setSounds(kSoundBgm, {{"bgm/sine.wav", 80}, {"bgm/melody.mid", 80}, {"bgm/chords.mid", 100}});
  sizeSoundTables();
  const auto loudest = [](int item) {
    playSound(kSoundBgm, item, 0, 0, -1);
    for (int f = 0; f < 3; ++f) updateSound();
    const float p = peak(render(900));
    playSound(kSoundBgm, -1, 0, 0, -1);
    for (int f = 0; f < 3; ++f) updateSound();
    render(300);
    return p;
  };
  const float sampled = loudest(0);
  const float melody = loudest(1);
  ASSERT_GT(sampled, 0.1f);
  EXPECT_GT(melody, sampled / 2) << "sampled " << sampled << ", MIDI " << melody;
  EXPECT_LT(melody, sampled * 2) << "sampled " << sampled << ", MIDI " << melody;
  const float chords = loudest(2);
  EXPECT_LT(chords, 0.99f) << "the mix is clamped at full scale; a loud passage peaks at " << chords;
}

}  // namespace
