/*
 * Encodes a clip into one Ogg file: a Theora stream of the ARGB frames and, when the clip has
 * samples, a mono Vorbis stream. VideoEncoder converts each frame to padded YCbCr planes, and
 * SoundEncoder feeds the samples in chunks. Both push packets into their own Ogg stream state, and
 * buildMovie pulls pages out of them. Header pages come first, in the order Ogg needs; every data
 * page is then tagged with its start time in seconds, and all pages are merged by a stable sort on
 * that time.
 */
#include "builder/movie_writer.h"

#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kTheoraSerial = 0x7E0A;
constexpr int kVorbisSerial = 0x50A1;

struct TimedPage {
  double startSeconds = 0;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> pageBytes(const ogg_page& page) {
  std::vector<uint8_t> out(page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
  return out;
}

uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Studio-range BT.601, the matrix the player decodes with.
void toYCbCr(uint32_t argb, uint8_t& y, uint8_t& cb, uint8_t& cr) {
  // White (255, 255, 255) gives y 235 with cb and cr at 128; black gives y 16 with the same
  // chroma.
  const double r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  y = clampByte(16 + 0.256788 * r + 0.504129 * g + 0.097906 * b);
  cb = clampByte(128 - 0.148223 * r - 0.290993 * g + 0.439216 * b);
  cr = clampByte(128 + 0.439216 * r - 0.367788 * g - 0.071427 * b);
}

struct VideoEncoder {
  th_info info{};
  th_enc_ctx* encoder = nullptr;
  ogg_stream_state stream{};
  int hShift = 1, vShift = 1;

  explicit VideoEncoder(const MovieClip& clip) {
    th_info_init(&info);
    // The coded frame is rounded up to a multiple of 16 in each direction, so a 20x20 clip is
    // coded as 32x32 with a 20x20 picture inside.
    info.frame_width = static_cast<ogg_uint32_t>((clip.width + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((clip.height + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(clip.width);
    info.pic_height = static_cast<ogg_uint32_t>(clip.height);
    // With offsetPicture all the padding lies before the picture, kept even: a 20-wide picture in
    // a 32-wide frame starts at 12.
    info.pic_x = clip.offsetPicture ? (info.frame_width - info.pic_width) & ~1u : 0;
    info.pic_y = clip.offsetPicture ? (info.frame_height - info.pic_height) & ~1u : 0;
    info.fps_numerator = static_cast<ogg_uint32_t>(clip.framesPerSecondNumerator);
    info.fps_denominator = static_cast<ogg_uint32_t>(clip.framesPerSecondDenominator);
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_ITU_REC_470BG;
    info.pixel_fmt = static_cast<th_pixel_fmt>(clip.pixelFormat);
    info.quality = clip.quality;
    info.target_bitrate = 0;
    info.keyframe_granule_shift = 6;
    // Chroma plane shifts: 4:2:0 halves both directions, 4:2:2 halves only the width, and 4:4:4
    // halves neither.
    hShift = clip.pixelFormat == TH_PF_444 ? 0 : 1;
    vShift = clip.pixelFormat == TH_PF_420 ? 1 : 0;
    encoder = th_encode_alloc(&info);
    // An interval below 1 is raised to 1, which means a key frame on every frame.
    ogg_uint32_t interval = static_cast<ogg_uint32_t>(std::max(1, clip.keyFrameInterval));
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));
    ogg_stream_init(&stream, kTheoraSerial);
  }
  ~VideoEncoder() {
    th_encode_free(encoder);
    ogg_stream_clear(&stream);
    th_info_clear(&info);
  }

  void encode(const std::vector<uint32_t>& argb, int width, int height, bool last) {
    const int fw = static_cast<int>(info.frame_width), fh = static_cast<int>(info.frame_height);
    const int cw = fw >> hShift, ch = fh >> vShift;
    std::vector<uint8_t> y(static_cast<size_t>(fw) * fh, 16), cb(static_cast<size_t>(cw) * ch, 128),
        cr(static_cast<size_t>(cw) * ch, 128);
    // Every coded pixel is written, so the 16 and 128 fills are only starting values; argb must
    // hold width times height pixels.
    for (int row = 0; row < fh; ++row)
      for (int col = 0; col < fw; ++col) {
        // Padding repeats the edge, so the coder sees no false edge.
        const int sx = std::clamp(col - static_cast<int>(info.pic_x), 0, width - 1);
        const int sy = std::clamp(row - static_cast<int>(info.pic_y), 0, height - 1);
        uint8_t yy, bb, rr;
        toYCbCr(argb[static_cast<size_t>(sy) * width + sx], yy, bb, rr);
        y[static_cast<size_t>(row) * fw + col] = yy;
        // Chroma takes the colour of the top-left pixel of each block rather than an average; in
        // 4:2:0 the pixel at column 4, row 2 fills chroma entry row 1, column 2.
        if ((col & ((1 << hShift) - 1)) == 0 && (row & ((1 << vShift) - 1)) == 0) {
          const size_t at = static_cast<size_t>(row >> vShift) * cw + (col >> hShift);
          cb[at] = bb;
          cr[at] = rr;
        }
      }
    th_ycbcr_buffer buffer;
    buffer[0] = {fw, fh, fw, y.data()};
    buffer[1] = {cw, ch, cw, cb.data()};
    buffer[2] = {cw, ch, cw, cr.data()};
    th_encode_ycbcr_in(encoder, buffer);
    // The last flag on the final frame lets the encoder mark the end of the stream. The packets go
    // into the Ogg stream state; pages are taken out by the caller.
    ogg_packet packet;
    while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0) ogg_stream_packetin(&stream, &packet);
  }
};

struct SoundEncoder {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};

  explicit SoundEncoder(int rate) {
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, rate, 0.5f);
    vorbis_comment_init(&comment);
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, kVorbisSerial);
  }
  ~SoundEncoder() {
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  void encode(const std::vector<float>& samples) {
    const int total = static_cast<int>(samples.size());
    // Feeds 1024 samples at a time. Once the samples run out it writes a count of 0, which ends
    // the stream, drains the last blocks and only then leaves the loop.
    for (int at = 0;; at += 1024) {
      const int n = std::max(0, std::min(1024, total - at));
      if (n > 0) {
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        std::copy(samples.begin() + at, samples.begin() + at + n, buffer[0]);
      }
      vorbis_analysis_wrote(&dsp, n);  // 0 marks the end
      while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&stream, &packet);
      }
      if (n <= 0) break;
    }
  }
};

}  // namespace

std::vector<uint8_t> buildMovie(const MovieClip& clip) {
  std::vector<uint8_t> out;
  auto append = [&out](const ogg_page& page) {
    const std::vector<uint8_t> bytes = pageBytes(page);
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  VideoEncoder video(clip);
  std::unique_ptr<SoundEncoder> sound;
  // Without samples no Vorbis stream is made, and the file holds the Theora stream alone.
  if (!clip.sound.empty()) sound = std::make_unique<SoundEncoder>(clip.soundRate);

  // Every stream's first page comes first, the Theora one leading; then the
  // remaining headers, then the data in time order.
  ogg_packet packet;
  ogg_page page;
  th_comment comment;
  th_comment_init(&comment);
  bool first = true;
  // Only the first Theora header packet is flushed onto its own page at once, so the file opens
  // with it. The remaining Theora headers wait in the stream until the first Vorbis page is out.
  while (th_encode_flushheader(video.encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&video.stream, &packet);
    if (first) {
      while (ogg_stream_flush(&video.stream, &page)) append(page);
      first = false;
    }
  }
  th_comment_clear(&comment);
  if (sound) {
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&sound->dsp, &sound->comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&sound->stream, &header);
    while (ogg_stream_flush(&sound->stream, &page)) append(page);
    ogg_stream_packetin(&sound->stream, &comments);
    ogg_stream_packetin(&sound->stream, &codebooks);
  }
  while (ogg_stream_flush(&video.stream, &page)) append(page);
  // Together with the video flush above, this ends the header pages of both streams, so the first
  // frame and the first sound data each start on a fresh page.
  if (sound)
    while (ogg_stream_flush(&sound->stream, &page)) append(page);

  std::vector<TimedPage> pages;
  // Seconds per frame, with a numerator of 0 taken as 1; at 10/1, frame 3 starts at 0.3 s.
  const double frameSeconds =
      static_cast<double>(clip.framesPerSecondDenominator) / std::max(1, clip.framesPerSecondNumerator);
  for (size_t i = 0; i < clip.frames.size(); ++i) {
    video.encode(clip.frames[i], clip.width, clip.height, i + 1 == clip.frames.size());
    // One page per frame keeps seeking exact and the interleave simple.
    while (ogg_stream_flush(&video.stream, &page))
      pages.push_back({static_cast<double>(i) * frameSeconds, pageBytes(page)});
  }
  if (sound) {
    sound->encode(clip.sound);
    // A sound page goes where its first sample falls, before the pictures
    // of that time, so a player finds the sound ahead of the picture.
    int64_t startSample = 0;
    // pageout yields full pages and flush takes whatever is left, so the loop ends once the stream
    // is empty.
    while (ogg_stream_pageout(&sound->stream, &page) || ogg_stream_flush(&sound->stream, &page)) {
      // Subtracting 1e-9 sorts a sound page before a video page with the same start time.
      pages.push_back({static_cast<double>(startSample) / clip.soundRate - 1e-9, pageBytes(page)});
      // A page's granule position is the sample count at its last finished packet, which makes it
      // the next page's start. max keeps the current start when a page finishes no packet and
      // carries -1.
      startSample = std::max<int64_t>(startSample, ogg_page_granulepos(&page));
    }
  }
  // The sort is stable, so pages of one stream that share a time keep their encoding order.
  std::stable_sort(pages.begin(), pages.end(),
                   [](const TimedPage& a, const TimedPage& b) { return a.startSeconds < b.startSeconds; });
  for (const TimedPage& p : pages) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  return out;
}

std::vector<std::vector<uint32_t>> solidMovieFrames(int width, int height, const std::vector<uint32_t>& colours) {
  std::vector<std::vector<uint32_t>> frames;
  // Alpha is forced to 0xFF, so every frame is opaque whatever the colour's top byte holds.
  for (uint32_t c : colours) frames.emplace_back(static_cast<size_t>(width) * height, c | 0xFF000000u);
  return frames;
}

std::vector<float> movieTone(double hz, double seconds, int rate, float amplitude) {
  // The sample count is truncated: 0.5 s at 48000 gives 24000 samples.
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
  return s;
}
