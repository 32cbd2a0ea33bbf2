#include "platform/ogg_header_checks.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr long kCodebookSync = 0x564342;  // "BCV", read least significant bit first
// Streams whose headers are still being gathered at one time; a real file
// has one or two (a movie's sound beside its pictures).
constexpr size_t kMaxOpenHeaderStreams = 64;
constexpr size_t kOggHeaderBytes = 27;
constexpr int64_t kMaxOpusPacketFrames = 5760;  // 120 ms at 48 kHz
constexpr size_t kOpusHeadBytes = 19;

int bitsFor(long value) {
  int bits = 0;
  for (; value > 0; value >>= 1) ++bits;
  return bits;
}

// The number of values per dimension of a lookup-type-1 book: the largest
// v with v^dimension <= entries.
long lookupValuesPerDimension(long entries, long dimension) {
  long values = static_cast<long>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dimension)));
  values = std::max(values, 1L);
  auto fits = [&](long v) {
    long product = 1;
    for (long i = 0; i < dimension; ++i) {
      if (product > entries / v) return false;
      product *= v;
    }
    return product <= entries;
  };
  while (values > 1 && !fits(values)) --values;
  while (fits(values + 1)) ++values;
  return values;
}

// Steps over one codebook after its dimension and entry count. False when
// the packet runs out or holds a value the decoder refuses: the rest is
// the decoder's to judge.
bool skipCodebookBody(oggpack_buffer& in, long dimension, long entries, long packetBits) {
  if (oggpack_read(&in, 1) == 1) {  // lengths in ascending runs
    long length = oggpack_read(&in, 5);
    if (length < 0) return false;
    for (long entry = 0; entry < entries; ++length) {
      const long run = oggpack_read(&in, bitsFor(entries - entry));
      if (run < 0 || run > entries - entry || length > 31) return false;
      entry += run;
    }
  } else {
    const long sparse = oggpack_read(&in, 1);
    if (sparse < 0) return false;
    for (long entry = 0; entry < entries; ++entry) {
      if (sparse == 1) {
        const long used = oggpack_read(&in, 1);
        if (used < 0) return false;
        if (used == 0) continue;
      }
      if (oggpack_read(&in, 5) < 0) return false;
    }
  }
  const long lookup = oggpack_read(&in, 4);
  if (lookup == 0) return true;
  if (lookup != 1 && lookup != 2) return false;
  oggpack_read(&in, 32);  // minimum
  oggpack_read(&in, 32);  // delta
  const long valueBits = oggpack_read(&in, 4) + 1;
  if (oggpack_read(&in, 1) < 0) return false;
  const long values = lookup == 1 ? lookupValuesPerDimension(entries, dimension) : entries * dimension;
  const long left = packetBits - oggpack_bits(&in);
  if (values < 0 || valueBits <= 0 || values > left / valueBits || values * valueBits > INT_MAX) return false;
  oggpack_adv(&in, static_cast<int>(values * valueBits));
  return true;
}

// What the Opus check gathers of the page that completes a stream's first
// sound packets.
struct SoundPage {
  int64_t frames = 0;  // 48 kHz frames of the sound packets completed so far
  int64_t granule = -1;
  bool endsStream = false;
};

struct HeaderStream {
  int serial = 0;
  ogg_stream_state state{};
  size_t packets = 0;   // handed to the check so far
  size_t readFrom = 0;  // where a link reader reads its next page; 0 when none follows the stream
  std::vector<std::vector<uint8_t>> headers;
  SoundPage page;
  explicit HeaderStream(int s) : serial(s) { ogg_stream_init(&state, s); }
  ~HeaderStream() { ogg_stream_clear(&state); }
  HeaderStream(const HeaderStream&) = delete;
  HeaderStream& operator=(const HeaderStream&) = delete;
};

// Whether the decoder reads the three header packets and sets itself up
// for them. When it reads them but cannot set up, its reader keeps the
// half-made codebooks and tries again with them at the first audio packet.
bool decoderSetsUp(const std::vector<std::vector<uint8_t>>& headers) {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  bool read = true;
  for (size_t i = 0; i < headers.size() && read; ++i) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(headers[i].data());
    packet.bytes = static_cast<long>(headers[i].size());
    packet.b_o_s = i == 0;
    packet.packetno = static_cast<ogg_int64_t>(i);
    read = vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
  }
  bool setUp = false;
  if (read) {
    vorbis_dsp_state dsp;
    setUp = vorbis_synthesis_init(&dsp, &info) == 0;
    if (setUp) vorbis_dsp_clear(&dsp);
  }
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return setUp;
}

bool pageChecksumHolds(const uint8_t* header, size_t headerLength, const uint8_t* body, size_t bodyLength) {
  unsigned char copy[kOggHeaderBytes + 255];
  std::memcpy(copy, header, headerLength);
  ogg_page page;
  page.header = copy;
  page.header_len = static_cast<long>(headerLength);
  page.body = const_cast<unsigned char*>(body);
  page.body_len = static_cast<long>(bodyLength);
  ogg_page_checksum_set(&page);
  return std::memcmp(copy + 22, header + 22, 4) == 0;
}

enum class StreamVerdict { more, done, refuse };

bool startsWith(const std::vector<uint8_t>& packet, std::string_view text) {
  return packet.size() >= text.size() && std::memcmp(packet.data(), text.data(), text.size()) == 0;
}

// Hands the packets of every stream, from its first on, to `take` until it
// answers done; false as soon as it answers refuse, or when more streams
// are open at once than a real file has. `take` gets the stream (its
// `packets` counts the packets handed to it, this one included), the
// packet, and whether the packet is the last one its page completes.
// `unfinished` counts the streams whose packets ran out while `take`
// wanted more.
//
// Every place that could start a page is tried, not only where the last
// page ended: a reader that lost its place finds pages the same way. Only
// pages that begin a stream or carry a packet still wanted are checked and
// read; the rest of the file costs one search.
//
// With `linkHeaders` set, each stream is read as a reader of chained links
// reads a link from its start: page after page, so a page inside one that
// reader took is not the stream's, and a page cut by the end of the file
// ends its reading. Once a stream has had that many packets, any stream
// start ends its link while it still wants packets; so does a second start
// of an open stream at any time (starts inside other pages count as well:
// no real file has one there).
template <typename Take>
bool walkStreamStarts(const uint8_t* bytes, size_t size, size_t linkHeaders, size_t& unfinished, Take take) {
  std::vector<std::unique_ptr<HeaderStream>> open;
  std::vector<ogg_packet> completed;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  for (size_t at = text.find("OggS"); at != std::string_view::npos; at = text.find("OggS", at + 1)) {
    const bool followed =
        std::any_of(open.begin(), open.end(), [at](const auto& s) { return s->readFrom > 0 && at >= s->readFrom; });
    if (size - at < kOggHeaderBytes) break;
    const uint8_t* header = bytes + at;
    const size_t headerLength = kOggHeaderBytes + header[26];
    size_t bodyLength = 0;
    if (size - at >= headerLength)
      for (size_t i = kOggHeaderBytes; i < headerLength; ++i) bodyLength += header[i];
    if (size - at < headerLength || size - at - headerLength < bodyLength) {
      if (followed) return false;
      continue;
    }
    const bool begins = (header[5] & 0x02) != 0;
    const int serial = static_cast<int>(header[14] | header[15] << 8 | header[16] << 16 |
                                        static_cast<uint32_t>(header[17]) << 24);
    auto stream = std::find_if(open.begin(), open.end(), [serial](const auto& s) { return s->serial == serial; });
    if (!begins && stream == open.end() && !followed) continue;
    if (!pageChecksumHolds(header, headerLength, header + headerLength, bodyLength)) continue;
    if (begins) {
      if (linkHeaders > 0 &&
          (stream != open.end() ||
           std::any_of(open.begin(), open.end(), [linkHeaders](const auto& s) { return s->packets >= linkHeaders; })))
        return false;
      if (stream != open.end()) open.erase(stream);
      if (open.size() >= kMaxOpenHeaderStreams) return false;
      open.push_back(std::make_unique<HeaderStream>(serial));
      stream = open.end() - 1;
    }
    const size_t pageEnd = at + headerLength + bodyLength;
    bool hidden = false;
    for (const auto& s : open) {
      if (s->readFrom == 0) continue;
      if (at >= s->readFrom) s->readFrom = pageEnd;
      else if (s->serial == serial) hidden = true;
    }
    if (begins && linkHeaders > 0) (*stream)->readFrom = pageEnd;
    if (stream == open.end() || hidden) continue;
    ogg_page page;
    page.header = const_cast<unsigned char*>(header);
    page.header_len = static_cast<long>(headerLength);
    page.body = const_cast<unsigned char*>(header + headerLength);
    page.body_len = static_cast<long>(bodyLength);
    HeaderStream& s = **stream;
    ogg_stream_pagein(&s.state, &page);
    // The packets stay valid until the next page goes in.
    completed.clear();
    ogg_packet packet;
    for (int got; (got = ogg_stream_packetout(&s.state, &packet)) != 0;)
      if (got > 0) completed.push_back(packet);
    StreamVerdict verdict = StreamVerdict::more;
    for (size_t i = 0; i < completed.size() && verdict == StreamVerdict::more; ++i) {
      ++s.packets;
      verdict = take(s, completed[i], i + 1 == completed.size());
    }
    if (verdict == StreamVerdict::refuse) return false;
    if (verdict == StreamVerdict::done) open.erase(stream);
  }
  unfinished = open.size();
  return true;
}

std::vector<uint8_t> packetBytes(const ogg_packet& packet) {
  return {packet.packet, packet.packet + std::max<long>(packet.bytes, 0)};
}

// The 48 kHz frames of one Opus packet, read from its table of contents;
// 0 for a packet the decoder cannot take, which the Opus reader passes
// over.
int64_t opusPacketFrames(const ogg_packet& packet) {
  if (packet.bytes < 1) return 0;
  const unsigned toc = packet.packet[0];
  int64_t count = 1;
  if ((toc & 3) == 1 || (toc & 3) == 2) {
    count = 2;
  } else if ((toc & 3) == 3) {
    if (packet.bytes < 2) return 0;
    count = packet.packet[1] & 0x3F;
  }
  const unsigned sizeCode = (toc >> 3) & 3;
  int64_t frameSize = 0;
  if ((toc & 0x80) != 0) frameSize = 120 << sizeCode;
  else if ((toc & 0x60) == 0x60) frameSize = (toc & 0x08) != 0 ? 960 : 480;
  else frameSize = sizeCode == 3 ? 2880 : 480 << sizeCode;
  const int64_t frames = count * frameSize;
  return frames > kMaxOpusPacketFrames ? 0 : frames;
}

// The Opus reader sets a link up from the granule position of the first
// page that completes a sound packet; one it cannot count back from fails
// the link, and the reader keeps the tags of a chained link that fails so.
bool firstSoundPageHolds(const SoundPage& page, int64_t preSkip) {
  if (page.granule == -1) return false;
  // Granule positions are unsigned: a "negative" one lies past every count.
  if (page.granule < 0 || page.granule >= page.frames) return true;
  // Less sound before the page's end than the page holds is allowed only
  // on a last page, trimmed at its end, and never into the pre-skip.
  return page.endsStream && page.granule >= preSkip;
}

}  // namespace

bool vorbisSetupIsDecodable(const uint8_t* packet, size_t size) {
  if (size < 8 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0 || size > LONG_MAX / 8) return true;
  oggpack_buffer in;
  oggpack_readinit(&in, const_cast<unsigned char*>(packet), static_cast<long>(size));
  const long packetBits = static_cast<long>(size) * 8;
  oggpack_adv(&in, 7 * 8);
  const long books = oggpack_read(&in, 8) + 1;
  for (long book = 0; book < books; ++book) {
    if (oggpack_read(&in, 24) != kCodebookSync) return true;
    const long dimension = oggpack_read(&in, 16);
    const long entries = oggpack_read(&in, 24);
    if (dimension < 0 || entries < 0) return true;
    if (dimension == 0) return false;
    if (!skipCodebookBody(in, dimension, entries, packetBits)) return true;
  }
  return true;
}

bool oggVorbisSetupsAreDecodable(const uint8_t* bytes, size_t size) {
  bool found = false;
  size_t unfinished = 0;
  const bool sound = walkStreamStarts(bytes, size, 0, unfinished, [&found](HeaderStream& s, const ogg_packet& packet, bool) {
    s.headers.push_back(packetBytes(packet));
    const std::vector<std::vector<uint8_t>>& p = s.headers;
    const std::vector<uint8_t>& last = p.back();
    // The reader gives up on a chained link without Vorbis as on a broken
    // one, so a stream of any other codec (or of nothing) fails the file.
    if (p.size() == 1) return startsWith(last, "\x01vorbis") ? StreamVerdict::more : StreamVerdict::refuse;
    if (p.size() < 3) return StreamVerdict::more;
    if (!vorbisSetupIsDecodable(last.data(), last.size()) || !decoderSetsUp(p)) return StreamVerdict::refuse;
    found = true;
    return StreamVerdict::done;
  });
  // A Vorbis stream cut inside its headers is refused by the decoder too.
  return sound && found && unfinished == 0;
}

bool oggOpusLinksHoldSound(const uint8_t* bytes, size_t size) {
  size_t unfinished = 0;
  // A link ends at the next stream start: one whose two headers are not
  // yet followed by sound then is a link without sound.
  constexpr size_t kOpusHeaderPackets = 2;
  const bool sound = walkStreamStarts(
      bytes, size, kOpusHeaderPackets, unfinished, [](HeaderStream& s, const ogg_packet& packet, bool endsPage) {
        if (s.packets == 1) {
          s.headers.push_back(packetBytes(packet));
          if (!startsWith(s.headers.back(), "OpusHead")) return StreamVerdict::done;
          // The reader refuses a cut identification header too.
          return s.headers.back().size() < kOpusHeadBytes ? StreamVerdict::refuse : StreamVerdict::more;
        }
        if (s.packets == kOpusHeaderPackets) return StreamVerdict::more;  // the tags
        // The sound packets a page completes, counted as the reader counts
        // them: one it cannot decode is passed over, but hands its granule
        // position to the sound packet before it.
        SoundPage& page = s.page;
        const int64_t frames = opusPacketFrames(packet);
        if (frames > 0 || page.frames > 0) page.granule = packet.granulepos;
        if (frames > 0) {
          page.frames += frames;
          page.endsStream = packet.e_o_s != 0;
        }
        if (!endsPage) return StreamVerdict::more;
        if (page.frames == 0) {
          page = {};
          return StreamVerdict::more;
        }
        const std::vector<uint8_t>& head = s.headers.front();
        const int64_t preSkip = head[10] | head[11] << 8;
        return firstSoundPageHolds(page, preSkip) ? StreamVerdict::done : StreamVerdict::refuse;
      });
  return sound && unfinished == 0;
}
