#include "platform/ogg_header_checks.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "builder/sound_writer.h"
#include "platform/sound_decoder.h"

namespace {

struct Book {
  long dimension, entries;
  int lookup;   // 0 none, 1 a lattice, 2 one value per entry and dimension
  long values;  // values the lookup stores
};

// A setup header holding only codebooks (the rest of a real header does not
// matter to the check), every entry 4 bits long, every value 4 bits.
std::vector<uint8_t> setupPacket(const std::vector<Book>& books) {
  oggpack_buffer out;
  oggpack_writeinit(&out);
  oggpack_write(&out, 5, 8);
  for (char c : std::string("vorbis")) oggpack_write(&out, static_cast<unsigned char>(c), 8);
  oggpack_write(&out, static_cast<unsigned long>(books.size() - 1), 8);
  for (const Book& book : books) {
    oggpack_write(&out, 0x564342, 24);
    oggpack_write(&out, static_cast<unsigned long>(book.dimension), 16);
    oggpack_write(&out, static_cast<unsigned long>(book.entries), 24);
    oggpack_write(&out, 0, 1);  // lengths one by one
    oggpack_write(&out, 0, 1);  // every entry used
    for (long i = 0; i < book.entries; ++i) oggpack_write(&out, 3, 5);
    oggpack_write(&out, static_cast<unsigned long>(book.lookup), 4);
    if (book.lookup == 0) continue;
    oggpack_write(&out, 0x12345678, 32);
    oggpack_write(&out, 0x23456789, 32);
    oggpack_write(&out, 3, 4);
    oggpack_write(&out, 0, 1);
    for (long i = 0; i < book.values; ++i) oggpack_write(&out, static_cast<unsigned long>(i % 16), 4);
  }
  oggpack_write(&out, 0, 32);
  std::vector<uint8_t> packet(oggpack_get_buffer(&out), oggpack_get_buffer(&out) + oggpack_bytes(&out));
  oggpack_writeclear(&out);
  return packet;
}

// The packets of the first stream of an Ogg file.
std::vector<std::vector<uint8_t>> oggPackets(const std::vector<uint8_t>& file) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
  std::copy(file.begin(), file.end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(file.size()));
  ogg_stream_state stream;
  bool started = false;
  std::vector<std::vector<uint8_t>> packets;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    if (!started) ogg_stream_init(&stream, ogg_page_serialno(&page));
    started = true;
    ogg_stream_pagein(&stream, &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&stream, &packet) == 1) packets.emplace_back(packet.packet, packet.packet + packet.bytes);
  }
  if (started) ogg_stream_clear(&stream);
  ogg_sync_clear(&sync);
  return packets;
}

// The packets as one Ogg stream; the headers on pages of their own.
std::vector<uint8_t> oggFile(const std::vector<std::vector<uint8_t>>& packets, int serial) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  std::vector<uint8_t> file;
  ogg_page page;
  for (size_t i = 0; i < packets.size(); ++i) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(packets[i].data());
    packet.bytes = static_cast<long>(packets[i].size());
    packet.b_o_s = i == 0;
    packet.e_o_s = i + 1 == packets.size();
    packet.granulepos = i < 3 ? 0 : static_cast<ogg_int64_t>(i * 64);
    packet.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&stream, &packet);
    if (i < 3)
      while (ogg_stream_flush(&stream, &page)) {
        file.insert(file.end(), page.header, page.header + page.header_len);
        file.insert(file.end(), page.body, page.body + page.body_len);
      }
  }
  while (ogg_stream_flush(&stream, &page)) {
    file.insert(file.end(), page.header, page.header + page.header_len);
    file.insert(file.end(), page.body, page.body + page.body_len);
  }
  ogg_stream_clear(&stream);
  return file;
}

// One page of a stream: its packets and the granule position of its last.
struct TestPage {
  std::vector<std::vector<uint8_t>> packets;
  int64_t granule = 0;
  bool begins = false;  // the first page of the stream
  bool ends = false;    // the last
};

// The pages of one stream, each holding just its own packets. Page numbers
// run on from `firstPage`, so pages made in several calls join up.
std::vector<uint8_t> oggPages(int serial, const std::vector<TestPage>& pages, long firstPage = 0) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  stream.pageno = firstPage;
  std::vector<uint8_t> file;
  for (const TestPage& p : pages) {
    stream.b_o_s = p.begins ? 0 : 1;
    for (size_t i = 0; i < p.packets.size(); ++i) {
      ogg_packet packet{};
      packet.packet = const_cast<unsigned char*>(p.packets[i].data());
      packet.bytes = static_cast<long>(p.packets[i].size());
      packet.e_o_s = p.ends && i + 1 == p.packets.size();
      packet.granulepos = i + 1 == p.packets.size() ? p.granule : -1;
      ogg_stream_packetin(&stream, &packet);
    }
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) {
      file.insert(file.end(), page.header, page.header + page.header_len);
      file.insert(file.end(), page.body, page.body + page.body_len);
    }
  }
  ogg_stream_clear(&stream);
  return file;
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> bytes;
  for (const std::vector<uint8_t>& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

std::vector<float> tone(int frames, int channels) {
  std::vector<float> samples;
  for (int i = 0; i < frames * channels; ++i) samples.push_back(0.3f * static_cast<float>((i * 37) % 100 - 50) / 50.0f);
  return samples;
}

TEST(VorbisSetupCheck, CodebooksWithoutDimensionAreRefused) {
  struct Case {
    const char* name;
    std::vector<Book> books;
    bool decodable;
  };
  const Case cases[] = {
      {"one book", {{1, 4, 0, 0}}, true},
      {"no dimension", {{0, 4, 0, 0}}, false},
      // Reaching the third book steps over both kinds of lookup table.
      {"third book", {{2, 9, 1, 3}, {2, 4, 2, 8}, {0, 3, 0, 0}}, false},
      {"three books", {{2, 9, 1, 3}, {2, 4, 2, 8}, {3, 3, 0, 0}}, true},
      {"wide lattice", {{3, 30, 1, 3}, {0, 2, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> packet = setupPacket(c.books);
    EXPECT_EQ(vorbisSetupIsDecodable(packet.data(), packet.size()), c.decodable) << c.name;
  }
  // A cut packet, or one that is no setup header, is the decoder's to judge.
  const std::vector<uint8_t> third = setupPacket(cases[2].books);
  EXPECT_TRUE(vorbisSetupIsDecodable(third.data(), 20));
  std::vector<uint8_t> identification = third;
  identification[0] = 1;
  EXPECT_TRUE(vorbisSetupIsDecodable(identification.data(), identification.size()));
}

TEST(VorbisSetupCheck, EncoderFilesPassAndABadLinkFailsTheFile) {
  const std::vector<uint8_t> mono = buildOggVorbis(tone(3000, 1), 1, 22050);
  const std::vector<uint8_t> stereo = buildOggVorbis(tone(3000, 2), 2, 44100, {{"LOOPSTART", "5"}});
  for (const std::vector<uint8_t>* file : {&mono, &stereo}) {
    const std::vector<std::vector<uint8_t>> packets = oggPackets(*file);
    ASSERT_GE(packets.size(), 4u);
    EXPECT_TRUE(vorbisSetupIsDecodable(packets[2].data(), packets[2].size()));
    EXPECT_TRUE(oggVorbisSetupsAreDecodable(file->data(), file->size()));
  }
  std::vector<std::vector<uint8_t>> badPackets = oggPackets(mono);
  badPackets[2] = setupPacket({{2, 9, 1, 3}, {0, 3, 0, 0}});
  const std::vector<uint8_t> bad = oggFile(badPackets, 77);
  std::vector<uint8_t> chained = stereo;
  chained.insert(chained.end(), bad.begin(), bad.end());
  EXPECT_FALSE(oggVorbisSetupsAreDecodable(bad.data(), bad.size()));
  EXPECT_FALSE(oggVorbisSetupsAreDecodable(chained.data(), chained.size()));
  EXPECT_EQ(openSoundDecoder(std::make_shared<const std::vector<uint8_t>>(chained)), nullptr);
  EXPECT_NE(openSoundDecoder(std::make_shared<const std::vector<uint8_t>>(stereo)), nullptr);
}

// Files the decoder refuses anyway are refused before it sees them.
TEST(VorbisSetupCheck, FilesWithoutWholeVorbisHeadersAreRefused) {
  const std::vector<uint8_t> mono = buildOggVorbis(tone(2000, 1), 1, 22050);
  const std::string marker = "\x05vorbis";
  const auto setup = std::search(mono.begin(), mono.end(), marker.begin(), marker.end());
  ASSERT_NE(setup, mono.end());
  const std::vector<uint8_t> cut(mono.begin(), setup + 50);
  const std::vector<uint8_t> opus = buildOggOpus(tone(960, 1), 1);
  ASSERT_FALSE(opus.empty());
  // A second stream that starts with an empty packet, as a chained link.
  const std::vector<uint8_t> empty = oggFile({{}, {}}, 55);
  std::vector<uint8_t> joined = mono;
  joined.insert(joined.end(), empty.begin(), empty.end());
  const std::vector<uint8_t> emptyLink = joined;
  // A chained link of another codec.
  std::vector<uint8_t> opusAfter = mono;
  opusAfter.insert(opusAfter.end(), opus.begin(), opus.end());
  const std::vector<uint8_t> otherLink = opusAfter;
  EXPECT_TRUE(oggVorbisSetupsAreDecodable(mono.data(), mono.size()));
  for (const std::vector<uint8_t>* file : {&cut, &opus, &emptyLink, &otherLink}) {
    EXPECT_FALSE(oggVorbisSetupsAreDecodable(file->data(), file->size()));
    EXPECT_EQ(openVorbisDecoder(std::make_shared<const std::vector<uint8_t>>(*file)), nullptr);
  }
  EXPECT_NE(openSoundDecoder(std::make_shared<const std::vector<uint8_t>>(opus)), nullptr);
}

// The first codebook of the encoder's setup header with every entry one
// bit long: far more codes than one bit holds, so the decoder reads the
// header but cannot build its decoding tables.
TEST(VorbisSetupCheck, AStreamTheDecoderCannotSetUpIsRefusedAtOpen) {
  std::vector<uint8_t> file = buildOggVorbis(tone(2000, 1), 1, 11025);
  ASSERT_NE(openSoundDecoder(std::make_shared<const std::vector<uint8_t>>(file)), nullptr);
  const std::string marker = "\x05vorbis";
  const auto setup = std::search(file.begin(), file.end(), marker.begin(), marker.end());
  ASSERT_NE(setup, file.end());
  const size_t setupAt = static_cast<size_t>(setup - file.begin());
  oggpack_buffer in;
  oggpack_readinit(&in, file.data() + setupAt, static_cast<long>(file.size() - setupAt));
  oggpack_adv(&in, 8 * 8 + 24);
  ASSERT_GE(oggpack_read(&in, 16), 1);  // dimension
  const long entries = oggpack_read(&in, 24);
  ASSERT_GE(entries, 3);
  ASSERT_EQ(oggpack_read(&in, 1), 0);  // lengths one by one ...
  ASSERT_EQ(oggpack_read(&in, 1), 0);  // ... for every entry
  for (long bit = 130; bit < 130 + entries * 5; ++bit)
    file[setupAt + static_cast<size_t>(bit / 8)] &= static_cast<uint8_t>(~(1u << (bit % 8)));
  // The page holding the header gets its checksum again.
  const std::string capture = "OggS";
  auto pageAt = std::find_end(file.begin(), setup, capture.begin(), capture.end());
  ogg_page page;
  page.header = &*pageAt;
  page.header_len = 27 + pageAt[26];
  page.body = page.header + page.header_len;
  page.body_len = 0;
  for (int i = 0; i < pageAt[26]; ++i) page.body_len += pageAt[27 + i];
  ogg_page_checksum_set(&page);

  EXPECT_FALSE(oggVorbisSetupsAreDecodable(file.data(), file.size()));
  EXPECT_EQ(openSoundDecoder(std::make_shared<const std::vector<uint8_t>>(file)), nullptr);
}

// A chained link that ends after its headers, before any sound.
TEST(OpusLinkCheck, ALinkWithoutSoundIsRefused) {
  const std::vector<uint8_t> first = buildOggOpus(tone(1920, 2), 2);
  const std::vector<std::vector<uint8_t>> packets = oggPackets(buildOggOpus(tone(960, 1), 1));
  ASSERT_GE(packets.size(), 3u);
  std::vector<uint8_t> chained = first;
  const std::vector<uint8_t> headersOnly = oggFile({packets[0], packets[1]}, 99);
  chained.insert(chained.end(), headersOnly.begin(), headersOnly.end());
  // The encoder's own file as the second link: its first sound page gives
  // a position the reader can count back from.
  std::vector<uint8_t> whole = first;
  const std::vector<uint8_t> second = buildOggOpus(tone(960, 1), 1);
  whole.insert(whole.end(), second.begin(), second.end());

  EXPECT_TRUE(oggOpusLinksHoldSound(first.data(), first.size()));
  EXPECT_TRUE(oggOpusLinksHoldSound(whole.data(), whole.size()));
  EXPECT_FALSE(oggOpusLinksHoldSound(chained.data(), chained.size()));
  EXPECT_NE(openOpusDecoder(std::make_shared<const std::vector<uint8_t>>(first)), nullptr);
  EXPECT_NE(openOpusDecoder(std::make_shared<const std::vector<uint8_t>>(whole)), nullptr);
  EXPECT_EQ(openOpusDecoder(std::make_shared<const std::vector<uint8_t>>(chained)), nullptr);
}

// Chained links the reader takes apart and then gives up on, keeping their
// tags: the start of the link's sound has to be one it can count from.
TEST(OpusLinkCheck, ALinkWhoseSoundCannotStartIsRefused) {
  const std::vector<uint8_t> first = buildOggOpus(tone(1920, 2), 2);
  const std::vector<std::vector<uint8_t>> packets = oggPackets(buildOggOpus(tone(4800, 1), 1));
  ASSERT_GE(packets.size(), 6u);
  const std::vector<uint8_t>& head = packets[0];
  const std::vector<uint8_t>& tags = packets[1];
  const int64_t preSkip = head[10] | head[11] << 8;
  ASSERT_GT(preSkip, 0);
  const std::vector<std::vector<uint8_t>> sound(packets.begin() + 2, packets.end());
  const std::vector<std::vector<uint8_t>> two(sound.begin(), sound.begin() + 2);
  const std::vector<std::vector<uint8_t>> rest(sound.begin() + 2, sound.end());
  const int64_t frames = 960;  // each of the encoder's packets
  const int64_t twoEnd = preSkip + 2 * frames;
  const int64_t end = preSkip + static_cast<int64_t>(sound.size()) * frames;
  const int kSerial = 99;
  const std::vector<uint8_t> headPage = oggPages(kSerial, {{{head}, 0, true}});
  const std::vector<uint8_t> tagsPage = oggPages(kSerial, {{{tags}, 0}}, 1);
  const std::vector<uint8_t> headers = joined({headPage, tagsPage});
  // The stream's pages after its headers.
  auto after = [&](const std::vector<TestPage>& pages) { return oggPages(kSerial, pages, 2); };
  auto link = [&](const std::vector<TestPage>& pages) { return joined({headers, after(pages)}); };
  const std::vector<uint8_t> soundPages = after({{two, twoEnd}, {rest, end, false, true}});
  const std::vector<uint8_t> nothing;
  // A stream start, with nothing, of another stream or of the same one.
  const std::vector<uint8_t> otherStart = oggPages(7, {{{nothing}, 0, true}});
  const std::vector<uint8_t> sameStart = oggPages(kSerial, {{{nothing}, 0, true}});
  // A page of another stream holding `bytes`, which a reader reads whole.
  auto wrap = [](const std::vector<uint8_t>& bytes) { return oggPages(7, {{{bytes}, 0}}); };
  // The start of a page that runs past the end of the file, where a reader
  // stops.
  const std::vector<uint8_t> longPage = oggPages(7, {{{std::vector<uint8_t>(8000, 1)}, 0}});
  const std::vector<uint8_t> cutPage(longPage.begin(), longPage.begin() + 27 + longPage[26]);
  ASSERT_LT(soundPages.size(), 8000u);
  const std::vector<std::vector<uint8_t>> silent(sound.size(), nothing);
  std::vector<std::vector<uint8_t>> twoThenNothing = two;
  twoThenNothing.push_back(nothing);
  const std::vector<uint8_t> badStart = after({{two, -1}, {rest, end, false, true}});

  struct Case {
    const char* name;
    std::vector<uint8_t> link;
    bool holds;
  };
  const Case cases[] = {
      {"whole", link({{two, twoEnd}, {rest, end, false, true}}), true},
      {"another stream starts before the sound", joined({headers, otherStart, soundPages}), false},
      {"the stream starts again after its headers", joined({headers, sameStart}), false},
      {"sound inside another stream's page", joined({headers, wrap(soundPages)}), false},
      {"sound behind a page cut by the end", joined({headers, cutPage, soundPages}), false},
      // The reader passes over the page holding the first tags and a good
      // start, and reads its tags and sound from the pages after it.
      {"a good start inside another stream's page",
       joined({headPage, wrap(joined({tagsPage, soundPages})), tagsPage, badStart}), false},
      {"first sound page without a position", joined({headers, badStart}), false},
      {"first sound page ends before its sound", link({{two, 2 * frames - 1}, {rest, end, false, true}}), false},
      {"no packet the decoder takes", link({{silent, end, false, true}}), false},
      {"one page, trimmed into the pre-skip", link({{two, preSkip - 1, false, true}}), false},
      {"one page, trimmed after the pre-skip", link({{two, preSkip + 1, false, true}}), true},
      // A packet the decoder cannot take hands its position to the one
      // before it.
      {"position on an empty packet", link({{twoThenNothing, twoEnd}, {rest, end, false, true}}), true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> chained = first;
    chained.insert(chained.end(), c.link.begin(), c.link.end());
    EXPECT_EQ(oggOpusLinksHoldSound(chained.data(), chained.size()), c.holds) << c.name;
    EXPECT_EQ(openOpusDecoder(std::make_shared<const std::vector<uint8_t>>(chained)) != nullptr, c.holds) << c.name;
  }
}

}  // namespace
