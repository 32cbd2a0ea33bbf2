// Standard MIDI files read into timed channel messages, and damaged files
// refused with a reason.

#include <gtest/gtest.h>

#include "builder/midi_writer.h"
#include "media/midi_file.h"

namespace {

// Fails the calling test with the parser's error text when parsing fails.
MidiSong parsed(const std::vector<uint8_t>& bytes) {
  MidiSong song;
  std::string error;
  EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), song, error)) << error;
  return song;
}

// The tempo is 500000 us a beat from tick 0 and 250000 from tick 960. The notes are 480 ticks
// long, at tick 0 on channel 0 and at tick 960 on channel 1.
std::vector<uint8_t> twoTrackSong() {
  MidiTrack tempo = {midiTempo(0, 500000), midiTempo(960, 250000)};
  MidiTrack notes;
  addMidiNote(notes, 0, 480, 0, 60);
  addMidiNote(notes, 960, 480, 1, 64);
  return buildMidiFile(1, 480, {tempo, notes}, 1920);
}

TEST(MidiFileTest, TracksMergeInTimeWithTheTempoMapApplied) {
  const MidiSong song = parsed(twoTrackSong());
  ASSERT_EQ(song.events.size(), 4u);
  // Two beats at 120 a minute, then a tempo twice as fast.
  EXPECT_EQ(song.events[0].timeUs, 0);
  // Tick 480 at 500000 us per 480 ticks is 500 ms.
  EXPECT_EQ(song.events[1].timeUs, 500000);
  EXPECT_EQ(song.events[2].timeUs, 1000000);
  EXPECT_EQ(song.events[2].status, 0x91);
  // Tick 1440 is 1 s plus 480 ticks at 250000 us, which is 1.25 s; the end at tick 1920 follows at
  // 1.5 s.
  EXPECT_EQ(song.events[3].timeUs, 1250000);
  EXPECT_EQ(song.lengthUs, 1500000);
  // The first tick lasts 500000 / 480 = 1041 us in integer division.
  EXPECT_EQ(song.firstTickUs, 500000 / 480);
}

TEST(MidiFileTest, RunningStatusAndSystemExclusiveAreRead) {
  // Format 0: note on, a second note on by running status, a sysex, offs.
  const std::vector<uint8_t> empty = buildMidiFile(0, 96, {{}});
  // MThd, its 4-byte length and 6 bytes of data make the 14-byte header.
  std::vector<uint8_t> bytes(empty.begin(), empty.begin() + 14);  // the header alone
  const std::vector<uint8_t> body = {0x00, 0x90, 60, 100, 0x00, 64, 100, 0x00, 0xF0, 0x02, 0x7E, 0xF7,
                                     0x60, 0x80, 60, 0,   0x00, 64, 0,   0x00, 0xFF, 0x2F, 0x00};
  // The body is under 256 bytes, so its length fits the last length byte.
  bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(body.size())});
  bytes.insert(bytes.end(), body.begin(), body.end());
  const MidiSong song = parsed(bytes);
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(song.events[1].status, 0x90);
  EXPECT_EQ(song.events[1].data1, 64);
  // A delta of 0x60 is 96 ticks, one beat at the default 500000 us a beat.
  EXPECT_EQ(song.events[2].timeUs, 500000);
  EXPECT_EQ(song.events[3].status, 0x80);
}

TEST(MidiFileTest, EveryTruncationIsRefusedWithAReason) {
  const std::vector<uint8_t> whole = twoTrackSong();
  // Every prefix shorter than the whole file must fail with a message.
  for (size_t size = 0; size < whole.size(); ++size) {
    MidiSong song;
    std::string error;
    EXPECT_FALSE(parseMidiFile(whole.data(), size, song, error)) << size;
    EXPECT_FALSE(error.empty()) << size;
  }
}

TEST(MidiFileTest, OtherFormatsAndDamageAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> format2 = twoTrackSong();
  // Bytes 8 and 9 hold the format, big-endian, and bytes 10 and 11 the track count.
  format2[9] = 2;
  std::vector<uint8_t> noTracks = twoTrackSong();
  noTracks[11] = 0;
  // A data byte comes first, with no status before it to run on.
  std::vector<uint8_t> dataFirst = buildMidiFile(0, 96, {{{0, {60, 100}}}});
  // The meta event claims 0x7F bytes but its track ends after one.
  std::vector<uint8_t> longMeta = buildMidiFile(0, 96, {{{0, {0xFF, 0x01, 0x7F, 'x'}}}});
  std::vector<uint8_t> badData = buildMidiFile(0, 96, {{{0, {0x90, 0x80, 100}}}});
  const std::vector<Case> cases = {
      {"not a MIDI file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"format 2", format2},
      {"no tracks", noTracks},
      {"data without status", dataFirst},
      {"meta past its track", longMeta},
      {"status byte as data", badData},
  };
  for (const Case& c : cases) {
    MidiSong song;
    std::string error;
    EXPECT_FALSE(parseMidiFile(c.bytes.data(), c.bytes.size(), song, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
