// Loop points: the tags a sound file carries, the order in which they apply
// to a BGM, and the loop-point text file.

#include "builder/sound_writer.h"
#include "data/data_test_support.h"
#include "data/file_layer.h"
#include "media/sound_by_name.h"
#include "media/sound_loading.h"
#include "media/sound_loop_file.h"
#include "platform/graph.h"
#include "sound_test_support.h"

namespace {

TEST_F(SoundManagerTest, OggTagsGiveLoopPointsAndTheItemsOwnStartComesFirst) {
  const std::vector<float> music = soundfix::sine(48000, 1, 220, 48000);
  // LOOPSTART 100 with LOOPLENGTH 50 gives a loop end of 100 + 50 = 150 samples.
  writeFile("bgm/tagged.ogg", buildOggVorbis(music, 1, 48000, {{"LOOPSTART", "100"}, {"LOOPLENGTH", "50"}}));
  writeFile("bgm/endonly.ogg", buildOggVorbis(music, 1, 48000, {{"LOOPSTART", "0"}, {"LOOPLENGTH", "200"}}));
  // Item 1 carries its own start of 500 ms, 500 * 48 = 24000 samples at 48000 Hz; it replaces the
  // tagged start but leaves the tagged end of 150.
  setSounds(kSoundBgm, {{"bgm/tagged.ogg"}, {"bgm/tagged.ogg", 0, 0, 500}, {"bgm/endonly.ogg"}});
  sizeSoundTables();

  struct Case {
    int32_t item;
    int64_t loopStart, loopEnd;
  };
  for (const Case& c : {Case{0, 100, 150}, Case{1, 24000, 150}, Case{2, 0, 200}}) {
    playSound(kSoundBgm, c.item, 0, 0, -1);
    const int32_t h = soundManager.bgmHandle;
    ASSERT_NE(h, 0);
    EXPECT_EQ(kitGetSoundLoopPointSamples(h), c.loopStart) << c.item;
    EXPECT_EQ(kitGetSoundLoopEndSamples(h), c.loopEnd) << c.item;
  }
  // The handle left playing is item 2's, whose tags start at 0, so no start entry is kept for it.
  EXPECT_EQ(soundManager.loopStartSamples.count(soundManager.bgmHandle), 0u) << "a start of 0 is no tag";
}

TEST_F(SoundManagerTest, AWavsSamplerLoopPlaysWhereTagsWouldAndTheItemsStartStillComesFirst) {
  const std::vector<float> music(48000, 0.25f);
  // The sampler chunk's last sample is inclusive, so 35999 gives a loop end of 36000; item 1's own
  // start of 100 ms gives 4800 samples.
  writeFile("bgm/looped.wav", buildWav(music, 1, 48000, buildSamplerChunk(12000, 35999)));
  writeFile("bgs/looped.wav", buildWav(music, 1, 48000, buildSamplerChunk(6000, 29999)));
  setSounds(kSoundBgm, {{"bgm/looped.wav"}, {"bgm/looped.wav", 0, 0, 100}});
  setSounds(kSoundBgs, {{"bgs/looped.wav"}});
  sizeSoundTables();

  struct Case {
    int kind;
    int32_t item;
    int64_t loopStart, loopEnd;
  };
  for (const Case& c : {Case{kSoundBgm, 0, 12000, 36000}, Case{kSoundBgm, 1, 4800, 36000}, Case{kSoundBgs, 0, 6000, 30000}}) {
    playSound(c.kind, c.item, 0, 0, -1);
    const int32_t h = c.kind == kSoundBgm ? soundManager.bgmHandle : soundManager.bgsHandle;
    ASSERT_NE(h, 0);
    EXPECT_EQ(kitGetSoundLoopPointSamples(h), c.loopStart) << c.kind << " " << c.item;
    EXPECT_EQ(kitGetSoundLoopEndSamples(h), c.loopEnd) << c.kind << " " << c.item;
  }

  // By file name too; an SE never loops.
  playSound(kSoundBgm, runSoundCommand(kSoundBgm, 0, 0, 100, 100, 0, "bgm/looped.wav"), 0, 0, -1);
  EXPECT_EQ(kitGetSoundLoopPointSamples(soundManager.bgmHandle), 12000);
  // An SE loaded from the same looped file gets loop end 0 and no start entry.
  const int32_t se = itemSoundHandle(kSoundSe, runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, "bgm/looped.wav"));
  ASSERT_NE(se, 0);
  EXPECT_EQ(kitGetSoundLoopEndSamples(se), 0);
  EXPECT_EQ(soundManager.loopStartSamples.count(se), 0u);
}

TEST_F(SoundManagerTest, TheTagScanIsBoundedAndSaturates) {
  struct Case {
    std::string text;
    int32_t start, end;  // -1: not set
  };
  // With 990 bytes before it, LOOPSTART begins at offset 990 and is found; ten more bytes move it
  // to offset 1000, past the scanned part.
  const std::string far(990, 'x');
  // A start too large for int32_t saturates to INT32_MAX, and so does start plus length; a
  // repeated LOOPSTART takes the later value; LOOPSTART with no digits sets nothing.
  const Case cases[] = {
      {"LOOPSTART=7 LOOPLENGTH=3", 7, 10},
      {"LOOPSTART=99999999999999 LOOPLENGTH=5", INT32_MAX, INT32_MAX},
      {"LOOPSTART=1 LOOPSTART=2", 2, -1},
      {"LOOPLENGTH=9", -1, 9},
      {far + "LOOPSTART=42", 42, -1},  // begins within the first 1000 bytes
      {far + "0123456789LOOPSTART=42", -1, -1},
      {"LOOPSTART=", -1, -1},
  };
  // Each case gets its own handle, so entries from earlier cases cannot satisfy later ones.
  int32_t handle = 1000;
  for (const Case& c : cases) {
    readOggLoopTags(++handle, bytesOf(c.text));
    const auto& starts = soundManager.loopStartSamples;
    const auto& ends = soundManager.loopEndSamples;
    EXPECT_EQ(starts.count(handle) ? starts.at(handle) : -1, c.start) << c.text;
    EXPECT_EQ(ends.count(handle) ? ends.at(handle) : -1, c.end) << c.text;
  }
}

// Writes the byte-order mark, FF FE for little-endian and FE FF for big-endian, then splits each
// code unit into its low and high bytes in that order.
std::vector<uint8_t> utf16(const std::u16string& text, bool little) {
  std::vector<uint8_t> b = little ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
  for (char16_t c : text) {
    const uint8_t lo = static_cast<uint8_t>(c), hi = static_cast<uint8_t>(c >> 8);
    b.push_back(little ? lo : hi);
    b.push_back(little ? hi : lo);
  }
  return b;
}

TEST_F(SoundManagerTest, LoopFilesAreReadInEveryEncodingAndRefusedWhenMalformed) {
  // The extension, if any, is replaced by "_loop.txt"; a name without one simply has it appended.
  EXPECT_EQ(makeLoopFileName("Data/BGM/town.ogg"), "Data/BGM/town_loop.txt");
  EXPECT_EQ(makeLoopFileName("Data/BGM/town"), "Data/BGM/town_loop.txt");

  struct Case {
    std::vector<uint8_t> bytes;
    int result, start, end;
  };
  const std::string sjisText = "\x83\x8b\x81\x5b\x83\x76 LOOPSTART=100\r\nLOOPEND=900";  // "ループ"
  std::string longStart = "LOOPSTART=" + std::string(300, '1') + " LOOPLENGTH=1";
  // Result 0 means accepted and -1 refused; an end below the start, a missing end or a trailing
  // space is refused, while a UTF-8 mark, spaces around '=', a comma and either UTF-16 byte order
  // are accepted, and LOOPLENGTH 30 from 20 gives an end of 50.
  const Case cases[] = {
      {bytesOf("LOOPSTART=100\nLOOPLENGTH=50"), 0, 100, 150},
      {bytesOf("LOOPSTART=100\nLOOPEND=50"), -1, 0, 0},
      {bytesOf("LOOPSTART=100"), -1, 0, 0},
      {bytesOf("LOOPSTART=100 "), -1, 0, 0},
      {bytesOf("Loop: LOOPSTART=1 LOOPEND=2"), -1, 0, 0},  // the first 'L' must begin it
      {bytesOf(sjisText), 0, 100, 900},
      {bytesOf("\xEF\xBB\xBFLOOPSTART = 5, LOOPEND = 6"), 0, 5, 6},
      {utf16(u"LOOPSTART=20\r\nLOOPLENGTH=30", true), 0, 20, 50},
      {utf16(u"LOOPSTART=20\r\nLOOPEND=30", false), 0, 20, 30},
      {bytesOf(std::string("LOOPSTART=1\0LOOPEND=9", 21)), -1, 0, 0},  // the text ends at the NUL
      {bytesOf("LO"), -1, 0, 0},
      {bytesOf(longStart), -1, 0, 0},  // the number saturates; nothing ends after it in the examined text
      {bytesOf("LOOPSTART=2147483647999 LOOPLENGTH=1"), -1, 0, 0},
  };
  for (const Case& c : cases) {
    writeFile("bgm/town_loop.txt", c.bytes);
    // Both values start at 0, and every refused case expects them still to be 0 after the read.
    int32_t start = 0, end = 0;
    EXPECT_EQ(readLoopFile(dataPath + "bgm/town_loop.txt", start, end), c.result)
        << std::string(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(SoundManagerTest, SoundsTheKitLoadsByNameTakeTheLoopFileBesideThem) {
  writeWav("bgm/town.wav", 1000);
  writeFile("bgm/town_loop.txt", bytesOf("LOOPSTART=100\r\nLOOPLENGTH=200"));
  // The kit reads files through fileReadWhole only while this is set; resetting it to nullptr
  // keeps later tests from inheriting it.
  kitSetFileReader(fileReadWhole);
  const int32_t h = kitLoadBgm(dataPath + "bgm/town.wav");
  kitSetFileReader(nullptr);
  ASSERT_GT(h, 0);
  EXPECT_EQ(kitGetSoundLoopPointSamples(h), 100);
  // LOOPLENGTH 200 from a start of 100 gives an end of 300.
  EXPECT_EQ(kitGetSoundLoopEndSamples(h), 300);
}

TEST_F(SoundManagerTest, MidiNamesAndTheMidiBgmsOfTheList) {
  // Only the final extension counts, as ".mid" or ".MIDI" but not ".Mid", whereas containsMidi and
  // isImageName find the marker anywhere in the name.
  EXPECT_TRUE(isMidiName("Data/bgm/a.mid"));
  EXPECT_TRUE(isMidiName("Data/bgm/a.MIDI"));
  EXPECT_FALSE(isMidiName("Data/bgm/a.mid.ogg"));
  EXPECT_FALSE(isMidiName("Data/bgm/a.Mid"));
  EXPECT_TRUE(containsMidi("a.midi.ogg"));
  EXPECT_TRUE(isImageName("voice.png.wav"));

  writeFile("bgm/song.mid", bytesOf("MThd"));
  writeWav("bgs/a.midi.ogg", 100);
  writeWav("se/voice.png.wav", 100);
  setSounds(kSoundBgm, {{"bgm/a.wav"}, {"bgm/song.mid"}, {"bgm/gone.mid"}});
  setSounds(kSoundBgs, {{"bgs/a.midi.ogg"}});
  setSounds(kSoundSe, {{"se/voice.png.wav"}});
  sizeSoundTables();

  playSound(kSoundBgm, 0, 0, 0, -1);
  // Playing any BGM item marks the list: 1 for the MIDI file that exists, -1 for the missing one,
  // which adds one report.
  EXPECT_EQ(soundManager.midiFlags[1], 1);
  EXPECT_EQ(soundManager.midiFlags[2], -1);
  EXPECT_EQ(reportCount(), 1) << "the missing MIDI file";
  // Without a MIDI player a MIDI BGM only becomes the current item.
  playSound(kSoundBgm, 1, 0, 0, -1);
  EXPECT_EQ(systemState.bgmItem, 1);
  EXPECT_FALSE(soundManager.bgmIsMidi);

  playSound(kSoundBgs, 0, 0, 0, -1);
  // A listed BGS whose name contains the MIDI marker is refused and reported, although the same
  // file named by a command plays below.
  EXPECT_EQ(soundManager.bgsHandle, 0) << "a BGS named like MIDI is refused";
  EXPECT_EQ(reportCount(), 2);

  // A BGS by file named like MIDI plays. A BGS slot leaves the MIDI flag of
  // the BGM item with its number alone.
  EXPECT_EQ(runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/a.midi.ogg"), 1);
  EXPECT_NE(fileSoundHandle(kSoundBgs, "bgs/a.midi.ogg"), 0);
  // After the list is set again, one more BGS name leaves the BGM item 1 MIDI flag at 1.
  EXPECT_EQ(runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/rain.wav"), 2);
  setSounds(kSoundBgs, {{"bgs/a.midi.ogg"}});
  runSoundCommand(kSoundBgs, 0, 0, 100, 100, 0, "bgs/rain.wav");
  EXPECT_EQ(soundManager.midiFlags[1], 1);

  // A file named like an image is warned about and still loaded.
  const int32_t se = runSoundCommand(kSoundSe, 0, 0, 100, 100, 0, "se/voice.png.wav");
  // The image-like name adds one report, yet the sound still gets a handle.
  EXPECT_EQ(reportCount(), 3);
  EXPECT_NE(itemSoundHandle(kSoundSe, se), 0);
}

}  // namespace
