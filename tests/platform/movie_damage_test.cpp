// Movies from longer, odd-sized and damaged files: seeking over many key
// frames, the picture region, and cut or flipped bytes that must fail the
// load or stop playback, never crash or read outside the file.

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <fstream>
#include <memory>
#include <string>

#include "movie_fixtures.h"
#include "platform/movie_stream.h"
#include "platform/pixels.h"

namespace {

// Frame i of a long clip: a colour that tells i apart from its neighbours.
uint32_t longClipColour(int i) {
  return 0xFF000000u | static_cast<uint32_t>((i * 53) % 200 + 30) << 16 |
         static_cast<uint32_t>((i * 97) % 200 + 30) << 8 | static_cast<uint32_t>((i * 31) % 200 + 30);
}

std::vector<uint8_t> longClip(int frames, int keyInterval) {
  MovieClip clip;
  std::vector<uint32_t> colours;
  for (int i = 0; i < frames; ++i) colours.push_back(longClipColour(i));
  clip.frames = solidMovieFrames(16, 16, colours);
  clip.framesPerSecondNumerator = 25;
  clip.keyFrameInterval = keyInterval;
  clip.sound = movieTone(300.0, frames / 25.0, 22050, 0.3f);
  clip.soundRate = 22050;
  return buildMovie(clip);
}

TEST_F(MovieTest, SeeksAcrossKeyFramesLandOnTheFrameDue) {
  const int32_t movie = load(longClip(60, 7));
  ASSERT_GT(movie, 0);
  EXPECT_EQ(kitGetMovieFrameCount(movie), 60);
  EXPECT_EQ(kitGetMovieFrameTime(movie), 40000);
  for (int frame : {33, 34, 6, 7, 59, 0, 58, 20, 21, 14, 45}) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(kitSeekMovie(movie, frame * 40 + 10), 0);
    EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 5, 5), longClipColour(frame)));
  }
  // Playing on from a seek decodes forward through the next key frames.
  ASSERT_EQ(kitSeekMovie(movie, 20 * 40), 0);
  ASSERT_EQ(kitPlayMovie(movie, 1, 0), 0);
  for (int frame = 21; frame < 35; ++frame) {
    step(40);
    EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, 5, 5), longClipColour(frame))) << frame;
  }
}

TEST_F(MovieTest, ThePictureRegionIsTheGraph) {
  // A light right column and top row mark the region's edges; chroma at
  // full resolution keeps the one-pixel edges their colour.
  for (bool offset : {false, true}) {
    SCOPED_TRACE(offset);
    MovieClip clip;
    clip.width = 20;
    clip.height = 12;
    clip.pixelFormat = 3;
    clip.offsetPicture = offset;
    std::vector<uint32_t> pixels(20 * 12, 0xFF2050C0);
    for (int y = 0; y < 12; ++y) pixels[static_cast<size_t>(y) * 20 + 19] = 0xFFE0E0E0;
    for (int x = 0; x < 20; ++x) pixels[static_cast<size_t>(x)] = 0xFFE0E0E0;
    clip.frames = {pixels, pixels};
    const int32_t movie = load(buildMovie(clip));
    ASSERT_GT(movie, 0);
    int w = 0, h = 0;
    kitGetGraphSize(movie, &w, &h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 12);
    // The coder rings a little at the sharp edges, not by a whole colour.
    for (auto [x, y] : {std::pair{0, 11}, {16, 3}, {10, 6}})
      EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, x, y), 0xFF2050C0, 24)) << x << "," << y;
    for (auto [x, y] : {std::pair{19, 11}, {0, 0}, {19, 5}, {7, 0}})
      EXPECT_TRUE(movieColourNear(kitGetGraphPixel(movie, x, y), 0xFFE0E0E0, 24)) << x << "," << y;
  }
}

TEST_F(MovieTest, LoadGraphKnowsMoviesByContentNotByName) {
  const std::string folder = ::testing::TempDir();
  const std::string named = folder + "movie_by_content.png";
  const std::vector<uint8_t> bytes = fourFrameClip(false);
  std::ofstream(named, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  const int32_t movie = kitLoadGraph(named);
  ASSERT_GT(movie, 0);
  graphs_.push_back(movie);
  EXPECT_EQ(kitPlayMovie(movie, 1, 0), 0);
  const std::string notMovie = folder + "not_a_movie.mp4";
  std::ofstream(notMovie, std::ios::binary) << "RIFF....AVI LIST this is no movie we can play";
  EXPECT_EQ(kitLoadGraph(notMovie), -1);
  // Ogg without pictures (a sound) is no graph either.
  const std::vector<uint8_t> soundOnly = encodeOggSoundOnly();
  EXPECT_EQ(kitLoadMovieGraph(soundOnly), -1);
}

// A header that claims a coded frame of `blocksAcross` x `blocksDown`
// macroblocks with the whole frame as its picture; the page's checksum is
// set again, so only the sizes are wrong.
std::vector<uint8_t> withFrameSize(std::vector<uint8_t> bytes, unsigned blocksAcross, unsigned blocksDown) {
  ogg_page page;
  page.header = bytes.data();
  page.header_len = 27 + bytes[26];
  page.body = bytes.data() + page.header_len;
  page.body_len = 0;
  for (int i = 0; i < bytes[26]; ++i) page.body_len += bytes[27 + static_cast<size_t>(i)];
  unsigned char* id = page.body;  // "\x80theora", version, then the sizes
  const unsigned w = blocksAcross * 16, h = blocksDown * 16;
  id[10] = static_cast<unsigned char>(blocksAcross >> 8);
  id[11] = static_cast<unsigned char>(blocksAcross);
  id[12] = static_cast<unsigned char>(blocksDown >> 8);
  id[13] = static_cast<unsigned char>(blocksDown);
  const unsigned char picture[6] = {static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 8),
                                    static_cast<unsigned char>(w),       static_cast<unsigned char>(h >> 16),
                                    static_cast<unsigned char>(h >> 8),  static_cast<unsigned char>(h)};
  std::copy(picture, picture + 6, id + 14);
  id[20] = id[21] = 0;
  ogg_page_checksum_set(&page);
  return bytes;
}

// Every page of the stream that begins on the `track`th first page (0 the
// pictures, 1 the sound) moved to serial number `serial`, checksums set
// again.
std::vector<uint8_t> withTrackSerial(std::vector<uint8_t> bytes, int track, uint32_t serial) {
  int firstPages = 0;
  uint32_t from = 0;
  for (size_t at = 0; at + 27 <= bytes.size();) {
    uint8_t* header = &bytes[at];
    const size_t headerLength = 27 + header[26];
    size_t bodyLength = 0;
    for (size_t i = 27; i < headerLength; ++i) bodyLength += header[i];
    const uint32_t own = header[14] | header[15] << 8 | header[16] << 16 | static_cast<uint32_t>(header[17]) << 24;
    if ((header[5] & 0x02) != 0 && firstPages++ == track) from = own;
    if (firstPages > track && own == from) {
      for (int i = 0; i < 4; ++i) header[14 + i] = static_cast<uint8_t>(serial >> (8 * i));
      ogg_page page{header, static_cast<long>(headerLength), header + headerLength, static_cast<long>(bodyLength)};
      ogg_page_checksum_set(&page);
    }
    at += headerLength + bodyLength;
  }
  return bytes;
}

// A serial number is any 32-bit value; all ones is no "none".
TEST(MovieStreamSerials, AnyTrackSerialNumberPlays) {
  for (int track : {0, 1}) {
    for (uint32_t serial : {0xFFFFFFFFu, 0u, 0x80000000u}) {
      SCOPED_TRACE(testing::Message() << track << " " << serial);
      std::unique_ptr<MovieStream> movie = MovieStream::open(withTrackSerial(fourFrameClip(true), track, serial));
      ASSERT_NE(movie, nullptr);
      EXPECT_EQ(movie->frameCount(), 4);
      EXPECT_TRUE(movie->hasSound());
      EXPECT_TRUE(movie->advanceTo(3));
      std::vector<float> sound(2 * 512);
      EXPECT_EQ(movie->takeSound(0, 512, sound.data()), 512);
      EXPECT_GT(*std::max_element(sound.begin(), sound.end()), 0.1f);
    }
  }
}

TEST_F(MovieTest, HeaderSizesPassTheImageCapsBeforeAnythingIsAllocated) {
  const std::vector<uint8_t> clip = fourFrameClip(false);
  // Sides past 16384 and areas past 8192 x 8192 are refused, and movie
  // frames past 4096 x 4096; the clip's own 16 x 16 claim, rewritten the
  // same way, still loads.
  for (auto [across, down] : {std::pair{1025u, 1u}, {1u, 1025u}, {0xFFFFu, 0xFFFFu}, {600u, 600u}, {257u, 256u},
                              {512u, 200u}}) {
    SCOPED_TRACE(across);
    EXPECT_EQ(kitLoadMovieGraph(withFrameSize(clip, across, down)), -1) << down;
  }
  EXPECT_GT(load(withFrameSize(clip, 1, 1)), 0);
}

// Loads damaged bytes; a movie that still loads is played through, sought
// about and played again: whatever the damage, every call returns, the
// movie ends stopped and its sound mixes.
class DamagedMovieTest : public MovieTest {
 protected:
  void tryDamaged(std::vector<uint8_t> bytes) {
    const int32_t movie = load(std::move(bytes));
    if (movie <= 0) return;
    EXPECT_LE(kitGetMovieFrameCount(movie), 30);
    kitPlayMovie(movie, 1, 0);
    for (int i = 0; i < 12; ++i) step(45);
    for (int ms : {0, 2000, 250, 900, 30}) kitSeekMovie(movie, ms);
    kitSetMovieSpeed(movie, 3.0);
    kitPlayMovie(movie, 1, 0);
    for (int i = 0; i < 12; ++i) step(45);
    EXPECT_EQ(kitGetMovieState(movie), 0);
    EXPECT_GE(kitTellMovie(movie), 0);
    pullMix(2048);
    kitReleaseHandle(movie);
    graphs_.pop_back();
  }
};

TEST_F(DamagedMovieTest, CutFilesFailOrStopCleanly) {
  const std::vector<uint8_t> whole = longClip(30, 5);
  for (size_t cut = 0; cut < whole.size(); cut += std::max<size_t>(1, whole.size() / 97)) {
    SCOPED_TRACE(cut);
    tryDamaged(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)));
  }
}

TEST_F(DamagedMovieTest, FlippedBytesFailOrStopCleanly) {
  const std::vector<uint8_t> whole = longClip(30, 5);
  uint32_t seed = 12345;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<uint8_t> bytes = whole;
    for (int flips = 0; flips < 1 + trial % 4; ++flips) {
      seed = seed * 1103515245u + 12345u;
      bytes[(seed >> 8) % bytes.size()] ^= static_cast<uint8_t>(1u << (seed % 8));
    }
    SCOPED_TRACE(trial);
    tryDamaged(std::move(bytes));
  }
}

}  // namespace
