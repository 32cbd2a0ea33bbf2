// Vorbis, Opus and WAV files made here decode to their length and samples,
// carry their loop tags, and damaged bytes are refused without harm.

#include <cmath>

#include "builder/sound_writer.h"
#include "platform/graph.h"
#include "sound_test_support.h"

namespace {

using soundfix::makeWav;
using soundfix::sine;

// Largest difference between what was encoded and what plays, after the
// codec's own delay is taken into account by the decoder.
float worstError(const std::vector<float>& expected, const std::vector<float>& heard) {
  float worst = 0;
  // Only indices both vectors hold are compared, so a short pull is not read past its end, and an
  // empty input gives 0.
  for (size_t i = 0; i < expected.size() && i < heard.size(); ++i)
    worst = std::max(worst, std::fabs(expected[i] - heard[i]));
  return worst;
}

TEST_F(OfflineMixTest, WavSampleFormatsDecodeToTheirSamples) {
  struct Case {
    int bits, tag;
    float tolerance;
  };
  // Each tolerance is one quantisation step of its format: 1/128 for 8 bits and 1/32768 for 16
  // bits. The 24- and 32-bit integer cases get 1e-6, and tag 3 (float) must match exactly.
  const Case cases[] = {{8, 1, 1.0f / 128}, {16, 1, 1.0f / 32768}, {24, 1, 1e-6f}, {32, 1, 1e-6f}, {32, 3, 0}};
  const std::vector<float> stereo = sine(3000, 2, 440, 48000);
  for (const Case& c : cases) {
    // Every format is checked under both storage types, 0 and 2, so both decoding paths give the
    // same samples.
    for (int storage : {0, 2}) {
      kitSetSoundStorageType(storage);
      const int32_t h = load(makeWav(stereo, 2, 48000, c.bits, c.tag));
      ASSERT_GT(h, 0) << c.bits;
      EXPECT_EQ(kitGetSoundLengthSamples(h), 3000);
      // 3000 frames at 48000 Hz is 62.5 ms, reported as 62.
      EXPECT_EQ(kitGetSoundLength(h), 62);
      kitPlaySound(h, 1, 1);
      // The 1e-7 added to each tolerance lets the 32-bit float case, whose tolerance is zero, pass
      // despite float rounding.
      EXPECT_LE(worstError(stereo, pull(3000)), c.tolerance + 1e-7f) << c.bits << " bits, storage " << storage;
      kitReleaseHandle(h);
    }
  }
}

TEST_F(OfflineMixTest, VorbisDecodesToItsLengthAndSamples) {
  const std::vector<float> music = sine(44100, 2, 440, 44100);
  const std::vector<uint8_t> ogg = buildOggVorbis(music, 2, 44100);
  for (int storage : {0, 2}) {
    kitSetSoundStorageType(storage);
    const int32_t h = load(ogg);
    ASSERT_GT(h, 0);
    EXPECT_EQ(kitGetSoundLengthSamples(h), 44100);
    EXPECT_EQ(kitGetSoundFrequency(h), 44100);
    // 44100 frames at 44100 Hz is 1000 ms.
    EXPECT_EQ(kitGetSoundLength(h), 1000);
    // Played at 48 kHz for comparison with the samples themselves.
    kitSetSoundFrequency(48000, h);
    kitPlaySound(h, 1, 1);
    const std::vector<float> heard = pull(44100);
    // 2000 interleaved values, which is 1000 stereo frames, are dropped from each end, where the
    // encoded edges differ most from the input.
    EXPECT_LT(worstError(std::vector<float>(music.begin() + 2000, music.end() - 2000),
                         std::vector<float>(heard.begin() + 2000, heard.end() - 2000)),
              0.05f);
    kitReleaseHandle(h);
  }
}

TEST_F(OfflineMixTest, OpusDecodesToItsLengthAndSamples) {
  const std::vector<float> voice = sine(24000, 1, 300, 48000);
  const std::vector<uint8_t> opus = buildOggOpus(voice, 1);
  for (int storage : {0, 2}) {
    kitSetSoundStorageType(storage);
    const int32_t h = load(opus);
    ASSERT_GT(h, 0);
    EXPECT_EQ(kitGetSoundLengthSamples(h), 24000);
    EXPECT_EQ(kitGetSoundFrequency(h), 48000);
    kitPlaySound(h, 1, 1);
    // The voice is mono, so only the left side of the stereo mix is compared against it.
    const std::vector<float> heard = left(pull(24000));
    EXPECT_LT(worstError(std::vector<float>(voice.begin() + 1000, voice.end() - 1000),
                         std::vector<float>(heard.begin() + 1000, heard.end() - 1000)),
              0.08f);
    kitReleaseHandle(h);
  }
}

TEST_F(OfflineMixTest, LoopTagsInTheFileSetLoopPointsUnlessIgnored) {
  const SoundTags tags = {{"LOOPSTART", "1000"}, {"LOOPLENGTH", "2000"}};
  const std::vector<float> samples = sine(9600, 1, 200, 48000);
  for (const std::vector<uint8_t>& file :
       {buildOggVorbis(samples, 1, 48000, tags), buildOggOpus(samples, 1, tags)}) {
    kitIgnoreSoundLoopInfo(0);
    const int32_t heeded = load(file);
    ASSERT_GT(heeded, 0);
    EXPECT_EQ(kitGetSoundLoopPointSamples(heeded), 1000);
    // The end is start plus length: 1000 + 2000 = 3000.
    EXPECT_EQ(kitGetSoundLoopEndSamples(heeded), 3000);
    kitIgnoreSoundLoopInfo(1);
    const int32_t ignored = load(file);
    // With loop info ignored, the same bytes load with no loop at all.
    EXPECT_EQ(kitGetSoundLoopPointSamples(ignored), 0);
    EXPECT_EQ(kitGetSoundLoopEndSamples(ignored), 0);
  }
}

TEST_F(OfflineMixTest, WavSamplerLoopsSetLoopPointsUnlessIgnored) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int64_t start, end;
  };
  const std::vector<float> samples = soundfix::countingSamples(4000);
  // Sampler loop ends are inclusive in the chunk, so 1000..2999 is expected back as start 1000 and
  // end 3000.
  const std::vector<uint8_t> loop = buildSamplerChunk(1000, 2999);
  std::vector<uint8_t> after = makeWav(samples, 1, 48000);
  // Appended after the data chunk, so the decoder must look past the samples to find the loop.
  after.insert(after.end(), loop.begin(), loop.end());
  std::vector<uint8_t> cut = buildSamplerChunk(1000, 2999);
  // The chunk keeps its 8-byte header and 40 body bytes, and its size field is set to match. It
  // stays well formed but ends inside the first loop record, which starts at body offset 36.
  cut.resize(8 + 40);
  cut[4] = 40;
  std::vector<uint8_t> noLoops = buildSamplerChunk(1000, 2999);
  // Zeroes the low byte of the loop-count field at body offset 28 of the standard sampler chunk.
  noLoops[8 + 28] = 0;
  const std::vector<Case> cases = {
      {"before the samples", makeWav(samples, 1, 48000, 16, 1, loop), 1000, 3000},
      {"after the samples", after, 1000, 3000},
      {"end past the samples", makeWav(samples, 1, 48000, 16, 1, buildSamplerChunk(500, 90000)), 500, 4000},
      {"only an end", makeWav(samples, 1, 48000, 16, 1, buildSamplerChunk(0, 1999)), 0, 2000},
      {"start past the samples", makeWav(samples, 1, 48000, 16, 1, buildSamplerChunk(5000, 6000)), 0, 0},
      {"end before start", makeWav(samples, 1, 48000, 16, 1, buildSamplerChunk(3000, 1000)), 0, 0},
      {"chunk too short for a loop", makeWav(samples, 1, 48000, 16, 1, cut), 0, 0},
      {"no loops", makeWav(samples, 1, 48000, 16, 1, noLoops), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int storage : {0, 2}) {
      kitSetSoundStorageType(storage);
      kitIgnoreSoundLoopInfo(0);
      const int32_t heeded = load(c.file);
      ASSERT_GT(heeded, 0);
      EXPECT_EQ(kitGetSoundLengthSamples(heeded), 4000);
      EXPECT_EQ(kitGetSoundLoopPointSamples(heeded), c.start);
      EXPECT_EQ(kitGetSoundLoopEndSamples(heeded), c.end);
      kitIgnoreSoundLoopInfo(1);
      const int32_t ignored = load(c.file);
      EXPECT_EQ(kitGetSoundLoopPointSamples(ignored), 0);
      EXPECT_EQ(kitGetSoundLoopEndSamples(ignored), 0);
    }
  }

  // The last frame of the loop plays, then the loop start.
  kitSetSoundStorageType(2);
  kitIgnoreSoundLoopInfo(0);
  // Loop mode 3 keeps the sound wrapping between 1000 and 3000.
  const int32_t h = load(after);
  kitPlaySound(h, 3, 1);
  const std::vector<int> n = frameNumbers(pull(5001));
  EXPECT_EQ(n[2999], 2999);
  EXPECT_EQ(n[3000], 1000);
  // Frame 5000 is 3000 plus one full 2000-frame loop, so it lands on the loop start, 1000, again.
  EXPECT_EQ(n[5000], 1000);
}

TEST_F(OfflineMixTest, DamagedOrForeignBytesAreRefused) {
  const std::vector<uint8_t> wav = makeWav(sine(100, 1, 440, 48000), 1, 48000);
  const std::vector<uint8_t> ogg = buildOggVorbis(sine(4000, 1, 440, 48000), 1, 48000);
  std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(100, 0x55),
      std::vector<uint8_t>(wav.begin(), wav.begin() + 30),  // ends inside the format chunk
      std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40),  // ends inside the headers
      {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  std::vector<uint8_t> noChannels = wav;
  // Offset 22 is the fmt chunk's channel count: 12 bytes of RIFF header, 8 of chunk header, then
  // the 2-byte format tag.
  noChannels[22] = 0;
  bad.push_back(noChannels);
  std::vector<uint8_t> badAlign = wav;
  // Offset 32 is the block align, which should be 2 for mono 16-bit, so 7 contradicts the format.
  badAlign[32] = 7;
  bad.push_back(badAlign);
  std::vector<uint8_t> compressed = wav;
  compressed[20] = 2;  // ADPCM
  bad.push_back(compressed);
  for (int storage : {0, 2}) {
    kitSetSoundStorageType(storage);
    // Each damaged file must return -1 under either storage type.
    for (const auto& bytes : bad) EXPECT_EQ(kitLoadSoundFromMemory(bytes.data(), bytes.size()), -1);
  }
  // No refused load may leave a sound behind.
  EXPECT_EQ(kitGetSoundCount(), 0);

  // A data chunk that claims more than the file holds plays what is there.
  std::vector<uint8_t> shortData = wav;
  // The low two bytes of the data size are set to 0xFFFF, far more than the 200 bytes present. The
  // length must still come out as the 100 frames the file really holds.
  shortData[40] = 0xFF;
  shortData[41] = 0xFF;
  const int32_t h = load(shortData);
  ASSERT_GT(h, 0);
  EXPECT_EQ(kitGetSoundLengthSamples(h), 100);
}

// Gives loop points only for the town file, as if a loop file sat beside it.
bool loopFileBeside(const std::string& path, int64_t& start, int64_t& end) {
  if (path != "music/town.wav") return false;
  start = 40;
  end = 90;
  return true;
}

TEST_F(OfflineMixTest, SoundsLoadedByNameTakeTheirLoopFile) {
  const std::vector<uint8_t> wav = makeWav(soundfix::countingSamples(200), 1, 48000);
  kitSetFileReader([&](const std::string& path, std::vector<uint8_t>& out) {
    if (path != "music/town.wav" && path != "music/plain.wav") return false;
    out = wav;
    return true;
  });
  // The previous reader is kept and restored below so that later tests keep it.
  const KitLoopFileReader previous = kitSetLoopFileReader(loopFileBeside);
  const int32_t town = kitLoadBgm("music/town.wav");
  const int32_t plain = kitLoadBgm("music/plain.wav");
  // Set only after the first two loads, so it affects only the third load of the same file.
  kitIgnoreSoundLoopInfo(1);
  const int32_t ignoring = kitLoadBgm("music/town.wav");
  // The file reader returns false for this path, so the load fails.
  EXPECT_EQ(kitLoadBgm("music/missing.wav"), -1);
  kitSetFileReader(nullptr);
  kitSetLoopFileReader(previous);

  EXPECT_EQ(kitGetSoundLoopPointSamples(town), 40);
  EXPECT_EQ(kitGetSoundLoopEndSamples(town), 90);
  EXPECT_EQ(kitGetSoundLoopEndSamples(plain), 0);
  EXPECT_EQ(kitGetSoundLoopEndSamples(ignoring), 0);
  // 200 frames at 48 kHz is about 4.17 ms, reported as 4.
  EXPECT_EQ(kitGetSoundLength(town), 4);
  kitPlaySound(town, 3, 1);
  // Looping 40..90, frame 95 is 5 past the end, so it plays frame 45.
  EXPECT_EQ(frameNumbers(pull(100))[95], 45);
}

}  // namespace

namespace {

// Every cut of a good file either loads and plays what it holds or is
// refused; none may crash the decoder or the mixer.
TEST_F(OfflineMixTest, FilesCutAnywhereLoadOrAreRefusedSafely) {
  // The Vorbis file carries a loop start with no length, so a cut can also land inside its tags.
  const std::vector<float> samples = sine(4800, 2, 330, 48000);
  const std::vector<std::vector<uint8_t>> files = {
      buildOggVorbis(samples, 2, 48000, {{"LOOPSTART", "10"}}),
      buildOggOpus(samples, 2),
      makeWav(samples, 2, 48000, 24),
  };
  std::vector<float> out(2 * 512);
  for (const auto& file : files) {
    // Stepping by 1 + size/150 tries about 150 cut points in each file.
    for (size_t cut = 1; cut < file.size(); cut += 1 + file.size() / 150) {
      for (int storage : {0, 2}) {
        kitSetSoundStorageType(storage);
        const int32_t h = kitLoadSoundFromMemory(file.data(), cut);
        if (h == -1) continue;
        // A rate, a loop end far past any length, and a seek are applied so that resampling,
        // looping and seeking all run on whatever was cut.
        kitSetSoundFrequency(44100, h);
        kitSetSoundLoopEnd(100000, h);
        kitPlaySound(h, 3, 1);
        kitMixSound(out.data(), 512);
        kitSeekSound(50, h);
        kitMixSound(out.data(), 512);
        kitReleaseHandle(h);
      }
    }
  }
  // Every sound that loaded was released, so none may remain.
  EXPECT_EQ(kitGetSoundCount(), 0);
}

}  // namespace
