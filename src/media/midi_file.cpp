/*
 * Parses a Standard MIDI File held in memory. The header gives the format, the track count and the
 * time division; readTrack turns each track chunk into tick-stamped channel messages and tempo
 * changes. parseMidiFile merges all tracks by tick, then converts ticks to microseconds through
 * the tempo changes into a MidiSong. A malformed part stops the parse with a reason in error, and
 * song is left untouched.
 */
#include "media/midi_file.h"

#include <algorithm>

namespace {

constexpr int64_t kDefaultTempoUs = 500000;  // 120 beats a minute
// A track longer than this many events is taken as damage rather than music.
constexpr size_t kMaxEvents = 4000000;
// Beyond this many ticks times in microseconds could overflow.
constexpr int64_t kMaxTicks = int64_t{1} << 36;

struct TickEvent {
  int64_t tick;
  uint32_t order;  // file order among events of the same tick
  int tempoUs;     // > 0: a tempo change rather than a channel message
  uint8_t status, data1, data2;
};

class Reader {
 public:
  Reader(const uint8_t* at, size_t size) : at_(at), end_(at + size) {}
  bool done() const { return at_ >= end_; }
  size_t left() const { return static_cast<size_t>(end_ - at_); }
  bool byte(uint8_t& out) {
    if (at_ >= end_) return false;
    out = *at_++;
    return true;
  }
  bool peek(uint8_t& out) const {
    if (at_ >= end_) return false;
    out = *at_;
    return true;
  }
  // This is a big-endian read of count bytes; it fails without moving when fewer bytes are left.
  bool big(int count, uint32_t& out) {
    if (left() < static_cast<size_t>(count)) return false;
    out = 0;
    for (int i = 0; i < count; ++i) out = out << 8 | *at_++;
    return true;
  }
  // A variable-length quantity: at most four bytes.
  bool varLength(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = 0;
      if (!byte(b)) return false;
      // Each byte adds seven bits, and a set high bit means another byte follows: 0x81 0x00 reads
      // as 128. A fifth byte fails.
      out = out << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool skip(size_t count) {
    if (left() < count) return false;
    at_ += count;
    return true;
  }
  const uint8_t* here() const { return at_; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

int dataBytesOf(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  // Program change (0xC_) and channel pressure (0xD_) carry one data byte; the other channel
  // messages carry two.
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool readTrack(Reader track, uint32_t& order, std::vector<TickEvent>& out, int64_t& endTick, std::string& error) {
  int64_t tick = 0;
  uint8_t running = 0;
  while (!track.done()) {
    uint32_t delta = 0;
    uint8_t first = 0;
    if (!track.varLength(delta) || !track.peek(first)) return error = "a track ends inside an event", false;
    tick += delta;
    if (tick > kMaxTicks) return error = "a track is too long", false;
    // Among meta events, end of track (0x2F) stops the track and tempo (0x51) is kept as a
    // three-byte microseconds-per-beat value; the others are skipped.
    if (first == 0xFF) {
      uint8_t type = 0;
      uint32_t length = 0;
      track.byte(first);
      if (!track.byte(type) || !track.varLength(length) || track.left() < length)
        return error = "a meta event runs past its track", false;
      const uint8_t* data = track.here();
      track.skip(length);
      if (type == 0x2F) break;
      if (type == 0x51 && length >= 3) {
        const int tempo = data[0] << 16 | data[1] << 8 | data[2];
        if (tempo > 0) out.push_back({tick, order++, tempo, 0, 0, 0});
      }
      continue;
    }
    if (first == 0xF0 || first == 0xF7) {
      uint32_t length = 0;
      track.byte(first);
      if (!track.varLength(length) || !track.skip(length)) return error = "a system-exclusive message runs past its track", false;
      continue;
    }
    // Running status: a data byte in place of a status reuses the last channel status, so a track
    // that starts with data fails.
    uint8_t status = running;
    if (first & 0x80) {
      track.byte(status);
      if (status >= 0xF0) return error = "a track holds a system message that a file may not hold", false;
      running = status;
    }
    if (status == 0) return error = "a track starts with data and no status", false;
    uint8_t data[2] = {0, 0};
    for (int i = 0; i < dataBytesOf(status); ++i)
      if (!track.byte(data[i]) || (data[i] & 0x80)) return error = "a channel message is cut short", false;
    if (out.size() >= kMaxEvents) return error = "the file holds too many events", false;
    out.push_back({tick, order++, 0, status, data[0], data[1]});
  }
  // The song ends at the latest end found over all tracks.
  endTick = std::max(endTick, tick);
  return true;
}

}  // namespace

bool parseMidiFile(const uint8_t* bytes, size_t size, MidiSong& song, std::string& error) {
  Reader file(bytes, size);
  uint32_t tag = 0, headerLength = 0, format = 0, tracks = 0, division = 0;
  if (!file.big(4, tag) || tag != 0x4D546864 || !file.big(4, headerLength) || headerLength < 6 ||
      !file.big(2, format) || !file.big(2, tracks) || !file.big(2, division) || !file.skip(headerLength - 6))
    return error = "no MIDI file header", false;
  if (format > 1) return error = "only MIDI formats 0 and 1 are played", false;
  if (tracks == 0 || division == 0) return error = "the header names no tracks or no time division", false;

  // Ticks become microseconds through the tempo map; SMPTE division has a
  // fixed tick length and ignores tempo changes.
  const bool smpte = (division & 0x8000) != 0;
  const int64_t ticksPerBeat = smpte ? 0 : division;
  // With SMPTE division, the high byte is minus the frames per second and the low byte is the
  // ticks per frame. Example: 0xE728 gives (256 - 231) x 40 = 1000 ticks a second.
  const int64_t smpteTicksPerSecond = smpte ? static_cast<int64_t>(256 - (division >> 8)) * (division & 0xFF) : 0;
  if (smpte && smpteTicksPerSecond <= 0) return error = "the header names no time division", false;

  std::vector<TickEvent> events;
  uint32_t order = 0;
  int64_t endTick = 0;
  for (uint32_t t = 0; t < tracks; ++t) {
    uint32_t length = 0;
    if (!file.big(4, tag) || !file.big(4, length)) return error = "the file ends before its last track", false;
    if (file.left() < length) return error = "a track runs past the end of the file", false;
    Reader track(file.here(), length);
    file.skip(length);
    // Chunks of other kinds are skipped, as the format allows.
    if (tag != 0x4D54726B) {
      // Raising the count keeps the loop going until the header's number of track chunks have been
      // read; the 65536 cap stops files made of nothing but other chunks.
      ++tracks;
      if (tracks > 65536) return error = "the file holds too many chunks", false;
      continue;
    }
    if (!readTrack(track, order, events, endTick, error)) return false;
  }
  // order runs across all tracks, so events of the same tick keep track order, and a tempo change
  // from any track applies to all later events.
  std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });

  auto usPerTicks = [&](int64_t ticks, int64_t tempoUs) {
    // Example: at 480 ticks a beat and 500000 microseconds a beat, 960 ticks take 1000000
    // microseconds.
    return smpte ? ticks * 1000000 / smpteTicksPerSecond : ticks * tempoUs / ticksPerBeat;
  };
  song = MidiSong();
  song.events.reserve(events.size());
  // Times count from the last tempo change, so rounding never adds up.
  int64_t tempoUs = kDefaultTempoUs, lastTick = 0, lastUs = 0;
  bool firstTempoSeen = false;
  for (const TickEvent& e : events) {
    const int64_t us = lastUs + usPerTicks(e.tick - lastTick, tempoUs);
    if (e.tempoUs > 0) {
      lastTick = e.tick;
      lastUs = us;
      // firstTickUs comes only from a tempo at tick 0. Otherwise, or when that tick rounds to 0,
      // it is taken from the default tempo and kept at 1 or more.
      if (!firstTempoSeen && e.tick == 0) song.firstTickUs = usPerTicks(1, e.tempoUs);
      firstTempoSeen = true;
      tempoUs = e.tempoUs;
      continue;
    }
    song.events.push_back({us, e.status, e.data1, e.data2});
  }
  if (song.firstTickUs == 0) song.firstTickUs = std::max<int64_t>(1, usPerTicks(1, kDefaultTempoUs));
  // The length adds the ticks after the last tempo change, at the tempo then in force.
  song.lengthUs = lastUs + usPerTicks(endTick - lastTick, tempoUs);
  return true;
}
