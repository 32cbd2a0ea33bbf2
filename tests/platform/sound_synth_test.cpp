// The synthesizer's voice limit: a flood of notes with long tails never
// runs more voices than the limit allows, and what gives way are the
// released tails, not a note that is still held.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "media/midi_sound_font.h"
#include "fresh_process.h"
#include "full_address_space.h"
#include "platform/sanitizer.h"
#include "platform/sound_fixtures.h"
#include "platform/sound_synth.h"

namespace {

using soundfix::kMixRate;

constexpr int kBlock = 480;  // 10 ms

float peakOf(const std::vector<float>& samples) {
  float p = 0;
  for (float s : samples) p = std::max(p, std::abs(s));
  return p;
}

size_t countThreads() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.exists();
  return n;
}

// The library calls its log function from its own frames, while a font
// loads aside too: with no memory left for the line, the function returns
// rather than throwing through them.
TEST(SoundSynthTest, TheLogFunctionNeverThrowsWhenMemoryIsShort) {
  if (kKitAddressSanitizer || kKitThreadSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  if (inFreshProcess()) {
    const std::string message(1 << 20, 'e');
    fillAddressSpace();
    try {
      kitLogSynthError(1, message.c_str(), nullptr);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "synth_log.txt");
  EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.status << "\n" << end.output;
}

// The font is read on the thread that opens the synthesizer; a fresh thread
// has no worker team from an earlier load to reuse.
TEST(SoundSynthTest, OpeningStartsNoThreadsOfItsOwn) {
  size_t before = 0, after = 0;
  bool opened = false;
  std::thread([&] {
    before = countThreads();
    std::string error;
    opened = KitSynth::open(findMidiSoundFont(), kMixRate, error) != nullptr;
    after = countThreads();
  }).join();
  ASSERT_TRUE(opened);
  EXPECT_EQ(after, before);
}

TEST(SoundSynthTest, AFloodOfNotesStaysWithinTheVoiceLimitAndKeepsAHeldNote) {
  std::string error;
  std::unique_ptr<KitSynth> synth = KitSynth::open(findMidiSoundFont(), kMixRate, error);
  ASSERT_TRUE(synth) << error;
  std::vector<float> out(kBlock * 2);

  // An ocarina held on channel 0 from the start to the end.
  synth->send(0xC0, 79, 0);
  synth->send(0x90, 72, 100);
  synth->render(out.data(), kBlock);
  // Strings, pads and bells on eight channels, a short note every 10 ms:
  // their release tails alone would need far more voices than the limit.
  for (int channel = 1; channel <= 8; ++channel) synth->send(0xC0 | channel, 40 + channel * 8, 0);
  int most = 0;
  for (int i = 0; i < 300; ++i) {
    const int channel = 1 + i % 8;
    const int key = 48 + (i * 7) % 24;
    synth->send(0x90 | channel, key, 110);
    synth->render(out.data(), kBlock);
    synth->send(0x80 | channel, key, 0);
    most = std::max(most, synth->activeVoices());
  }
  EXPECT_LE(most, kSynthPolyphony);
  EXPECT_GE(most, kSynthPolyphony / 2) << "the flood should have filled the synthesizer";

  // Every other channel cut at once (controller 120): the ocarina alone
  // is left, still sounding.
  for (int channel = 1; channel <= 8; ++channel) synth->send(0xB0 | channel, 120, 0);
  synth->render(out.data(), kBlock);
  synth->render(out.data(), kBlock);
  EXPECT_GT(synth->activeVoices(), 0);
  EXPECT_GT(peakOf(out), 0.01f);
  synth->send(0x80, 72, 0);
  synth->silenceAll();
  synth->render(out.data(), kBlock);
  EXPECT_EQ(synth->activeVoices(), 0);
}

}  // namespace
