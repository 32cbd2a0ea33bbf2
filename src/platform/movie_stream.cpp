#include "platform/movie_stream.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "platform/log.h"
#include "platform/movie_colour.h"
#include "platform/pixels.h"
#include "platform/ogg_header_checks.h"
#include "platform/theora_library.h"

namespace {

constexpr size_t kFeedBytes = 64 * 1024;
// Headers lie at the very start; a file still without them this far in is
// no movie.
constexpr int64_t kHeaderSearchBytes = 1 << 20;
// Decoded sound waiting to be taken is capped, so a stream whose sound
// nobody asks for cannot grow without bound.
constexpr size_t kMaxPendingSoundFrames = 48000 * 10;
// A key frame at most this far past the decoded frame is decoded up to
// rather than jumped to.
constexpr int64_t kDecodeOnFrames = 8;
// How far ahead of the read position a jump of the pictures may land and
// still have the sound read up to it rather than started again there.
constexpr int64_t kSoundCatchUpBytes = 4 << 20;
// The decoder keeps four coded frames with padding at once, in one block:
// beyond 4096 x 4096 pixels (past any screen a game plays to) a header of a
// few bytes would cost it gigabytes at 4:4:4, so larger frames are refused
// though an image of their size would pass.
constexpr int64_t kMaxMovieFramePixels = int64_t{4096} * 4096;

}  // namespace

// Outside the unnamed namespace: the stream's parts, which the header
// names, hold them.
struct TheoraPage {
  int64_t offset = 0;
  int64_t endFrame = 0;  // frame of the last packet that ends on the page
  int64_t keyFrame = 0;  // the key frame that packet depends on
};

struct VorbisPage {
  int64_t offset = 0;
  int64_t endSample = 0;  // the page's granule position
};

struct MovieStreamParts {
  std::vector<uint8_t> bytes;
  ogg_sync_state sync{};
  size_t feedAt = 0;      // next byte handed to the sync layer
  int64_t syncAt = 0;     // file offset of the sync layer's read position

  // Null until the decoder's library is opened: nothing of Theora's may be
  // touched without it.
  const KitTheoraLibrary* theora = nullptr;

  // Theora. Any serial number is valid, -1 included, so whether a track
  // was found is kept apart from its number.
  bool haveTheora = false;
  int theoraSerial = 0;
  ogg_stream_state theoraStream{};
  th_info info{};
  th_comment comment{};
  th_setup_info* setup = nullptr;
  th_dec_ctx* decoder = nullptr;
  int64_t nextPacketFrame = 0;
  int64_t current = -1;
  // Set by rewind: the next frame asked for is read again from its key
  // frame, the sound with it.
  bool rewound = false;
  bool awaitingKey = true;
  // A packet read past the frame asked for, kept for the next call.
  std::vector<uint8_t> heldBytes;
  ogg_packet held{};
  int64_t heldFrame = -1;
  std::vector<TheoraPage> pages;
  int64_t frameCount = 0;

  // Vorbis.
  bool haveVorbis = false;
  int vorbisSerial = 0;
  ogg_stream_state vorbisStream{};
  vorbis_info vorbisInfo{};
  vorbis_comment vorbisComment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  bool soundReady = false;
  int64_t soundLength = 0;
  std::vector<VorbisPage> soundPages;
  std::deque<float> pending;  // stereo frames, interleaved
  int64_t pendingStart = -1;  // sample of the first pending frame; -1 unknown
  // Sound pages before this offset have been decoded already; reading them
  // again after a jump of the pictures must not decode them twice.
  int64_t soundReadEnd = 0;

  ~MovieStreamParts() {
    if (theora) {
      if (decoder) theora->th_decode_free(decoder);
      if (setup) theora->th_setup_free(setup);
      theora->th_comment_clear(&comment);
      theora->th_info_clear(&info);
    }
    if (haveTheora) ogg_stream_clear(&theoraStream);
    if (haveVorbis) ogg_stream_clear(&vorbisStream);
    if (soundReady) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&vorbisComment);
    vorbis_info_clear(&vorbisInfo);
    ogg_sync_clear(&sync);
  }

  bool isTheora(int serial) const { return haveTheora && serial == theoraSerial; }
  bool isVorbis(int serial) const { return haveVorbis && serial == vorbisSerial; }

  void moveTo(int64_t offset) {
    ogg_sync_reset(&sync);
    feedAt = static_cast<size_t>(offset);
    syncAt = offset;
  }

  // The next whole page with a good checksum, and its offset.
  bool readPage(ogg_page& page, int64_t* offset = nullptr) {
    for (;;) {
      const long n = ogg_sync_pageseek(&sync, &page);
      if (n > 0) {
        if (offset) *offset = syncAt;
        syncAt += n;
        return true;
      }
      if (n < 0) {
        syncAt += -n;
        continue;
      }
      if (feedAt >= bytes.size()) return false;
      const size_t chunk = std::min(kFeedBytes, bytes.size() - feedAt);
      char* buffer = ogg_sync_buffer(&sync, static_cast<long>(chunk));
      if (!buffer) return false;
      std::memcpy(buffer, bytes.data() + feedAt, chunk);
      ogg_sync_wrote(&sync, static_cast<long>(chunk));
      feedAt += chunk;
    }
  }

  bool readHeaders() {
    ogg_page page;
    int64_t offset = 0;
    int theoraHeaders = 0, vorbisHeaders = 0;
    theora->th_info_init(&info);
    theora->th_comment_init(&comment);
    vorbis_info_init(&vorbisInfo);
    vorbis_comment_init(&vorbisComment);
    while (readPage(page, &offset) && offset < kHeaderSearchBytes) {
      const int serial = ogg_page_serialno(&page);
      if (ogg_page_bos(&page) && !isTheora(serial) && !isVorbis(serial)) {
        ogg_stream_state probe;
        ogg_stream_init(&probe, serial);
        ogg_stream_pagein(&probe, &page);
        ogg_packet packet;
        if (ogg_stream_packetout(&probe, &packet) == 1) {
          if (!haveTheora && theora->th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
            haveTheora = true;
            theoraSerial = serial;
            theoraHeaders = 1;
            ogg_stream_init(&theoraStream, serial);
          } else if (!haveVorbis && vorbis_synthesis_headerin(&vorbisInfo, &vorbisComment, &packet) == 0) {
            haveVorbis = true;
            vorbisSerial = serial;
            vorbisHeaders = 1;
            ogg_stream_init(&vorbisStream, serial);
          }
        }
        ogg_stream_clear(&probe);
        continue;
      }
      if (isTheora(serial) && theoraHeaders < 3) {
        ogg_stream_pagein(&theoraStream, &page);
        ogg_packet packet;
        while (theoraHeaders < 3 && ogg_stream_packetout(&theoraStream, &packet) == 1) {
          if (theora->th_decode_headerin(&info, &comment, &setup, &packet) <= 0) return false;
          ++theoraHeaders;
        }
      } else if (isVorbis(serial) && vorbisHeaders < 3) {
        ogg_stream_pagein(&vorbisStream, &page);
        ogg_packet packet;
        while (vorbisHeaders > 0 && vorbisHeaders < 3 && ogg_stream_packetout(&vorbisStream, &packet) == 1) {
          const bool setupRefused =
              vorbisHeaders == 2 && !vorbisSetupIsDecodable(packet.packet, static_cast<size_t>(std::max(packet.bytes, 0L)));
          if (setupRefused || vorbis_synthesis_headerin(&vorbisInfo, &vorbisComment, &packet) != 0) vorbisHeaders = -1;
          else ++vorbisHeaders;
        }
      }
      const bool soundDone = !haveVorbis || vorbisHeaders >= 3 || vorbisHeaders < 0;
      if (theoraHeaders >= 3 && soundDone) break;
    }
    if (theoraHeaders < 3 || !setup) return false;
    // The coded frame is what the decoder allocates; the caps hold before it
    // does, so a lying header costs nothing.
    if (!kitImageSizeAllowed(info.frame_width, info.frame_height) ||
        int64_t{info.frame_width} * info.frame_height > kMaxMovieFramePixels || info.pic_width == 0 ||
        info.pic_height == 0 || info.fps_numerator == 0 || info.fps_denominator == 0 || info.pixel_fmt == TH_PF_RSVD)
      return false;
    decoder = theora->th_decode_alloc(&info, setup);
    if (!decoder) return false;
    if (vorbisHeaders == 3 && vorbisInfo.channels > 0 && vorbisInfo.rate > 0 &&
        vorbis_synthesis_init(&dsp, &vorbisInfo) == 0) {
      vorbis_block_init(&dsp, &block);
      soundReady = true;
    }
    return true;
  }

  // One pass over the pages: where each Theora page lies and which frames
  // it ends, and how long the sound runs.
  void indexPages() {
    moveTo(0);
    ogg_page page;
    int64_t offset = 0;
    const int64_t shiftMask = (int64_t{1} << info.keyframe_granule_shift) - 1;
    while (readPage(page, &offset)) {
      const int serial = ogg_page_serialno(&page);
      const int64_t granule = ogg_page_granulepos(&page);
      if (granule < 0) continue;
      if (isTheora(serial)) {
        const int64_t frame = theora->th_granule_frame(decoder, granule);
        if (frame < 0) continue;
        pages.push_back({offset, frame, std::max<int64_t>(0, frame - (granule & shiftMask))});
        frameCount = std::max(frameCount, frame + 1);
      } else if (isVorbis(serial) && soundReady) {
        soundLength = std::max(soundLength, granule);
        // Kept ascending, so a damaged file's granules still leave the
        // index searchable.
        soundPages.push_back({offset, soundLength});
      }
    }
  }

  void restartStreams(bool sound) {
    ogg_stream_reset(&theoraStream);
    awaitingKey = true;
    heldFrame = -1;
    if (!sound) return;
    if (haveVorbis) ogg_stream_reset(&vorbisStream);
    if (soundReady) vorbis_synthesis_restart(&dsp);
    pending.clear();
    pendingStart = -1;
    soundReadEnd = 0;
  }

  void hold(const ogg_packet& packet, int64_t frame) {
    heldFrame = frame;
    if (packet.packet == heldBytes.data()) return;  // put back as it was
    heldBytes.assign(packet.packet, packet.packet + std::max<long>(0, packet.bytes));
    held = packet;
    held.packet = heldBytes.data();
    heldFrame = frame;
  }

  void decodeSound(ogg_packet& packet) {
    if (packet.bytes <= 0 || (packet.packet[0] & 1)) return;  // header packets are odd
    if (vorbis_synthesis(&block, &packet) == 0) vorbis_synthesis_blockin(&dsp, &block);
    float** pcm = nullptr;
    int n;
    while ((n = vorbis_synthesis_pcmout(&dsp, &pcm)) > 0) {
      const int channels = vorbisInfo.channels;
      for (int i = 0; i < n; ++i) {
        pending.push_back(pcm[0][i]);
        pending.push_back(pcm[channels > 1 ? 1 : 0][i]);
      }
      vorbis_synthesis_read(&dsp, n);
    }
    const int64_t frames = static_cast<int64_t>(pending.size() / 2);
    if (packet.granulepos >= 0) {
      if (pendingStart < 0) pendingStart = packet.granulepos - frames;
      // The last page may end the sound before its last block does.
      const int64_t keep = packet.granulepos - pendingStart;
      if (keep >= 0 && keep < frames) pending.resize(static_cast<size_t>(keep) * 2);
    }
    const size_t excess = pending.size() / 2 > kMaxPendingSoundFrames ? pending.size() / 2 - kMaxPendingSoundFrames : 0;
    if (excess > 0) {
      pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(excess * 2));
      if (pendingStart >= 0) pendingStart += static_cast<int64_t>(excess);
    }
  }

  // Routes one page: Theora pages wait in their stream, Vorbis pages are
  // decoded at once. False at the end of the data.
  bool pumpPage() {
    ogg_page page;
    int64_t offset = 0;
    if (!readPage(page, &offset)) return false;
    const int serial = ogg_page_serialno(&page);
    const bool soundUnread = offset >= soundReadEnd;
    if (soundUnread) soundReadEnd = syncAt;
    if (isTheora(serial)) {
      ogg_stream_pagein(&theoraStream, &page);
    } else if (isVorbis(serial) && soundReady && soundUnread) {
      decodeSoundPage(page);
    }
    return true;
  }

  void decodeSoundPage(ogg_page& page) {
    ogg_stream_pagein(&vorbisStream, &page);
    ogg_packet packet;
    int got;
    while ((got = ogg_stream_packetout(&vorbisStream, &packet)) != 0) {
      if (got < 0) {
        // A hole: what follows cannot be placed until the next granule.
        pending.clear();
        pendingStart = -1;
        continue;
      }
      decodeSound(packet);
    }
  }

  // The sound of a key frame's time may lie on pages before the key
  // frame's own page, as the two tracks are interleaved by their own
  // timing. Those Vorbis pages are read first, from two pages before the
  // one holding that time (a restarted decoder gives nothing for its first
  // block), up to `until`, where reading the pictures goes on.
  void readSoundBefore(int64_t keyFrame, int64_t until) {
    if (!soundReady || info.fps_numerator == 0) return;
    const int64_t sample = static_cast<int64_t>(static_cast<double>(keyFrame) * info.fps_denominator *
                                                vorbisInfo.rate / info.fps_numerator);
    auto first = std::partition_point(soundPages.begin(), soundPages.end(),
                                      [sample](const VorbisPage& p) { return p.endSample < sample; });
    first -= std::min<ptrdiff_t>(2, first - soundPages.begin());
    if (first == soundPages.end() || first->offset >= until) return;
    moveTo(first->offset);
    ogg_page page;
    int64_t offset = 0;
    while (readPage(page, &offset) && offset < until) {
      if (isVorbis(ogg_page_serialno(&page))) decodeSoundPage(page);
    }
    soundReadEnd = until;
  }

  // The next Theora packet with its frame number; false at the end.
  bool nextPacket(ogg_packet& packet, int64_t& frame) {
    if (heldFrame >= 0) {
      packet = held;
      frame = heldFrame;
      heldFrame = -1;
      return true;
    }
    for (;;) {
      const int got = ogg_stream_packetout(&theoraStream, &packet);
      if (got < 0) {
        awaitingKey = true;  // a lost packet: pictures resume at a key frame
        continue;
      }
      if (got > 0) {
        if (packet.bytes > 0 && (packet.packet[0] & 0x80)) continue;  // a header
        frame = nextPacketFrame;
        if (packet.granulepos >= 0) {
          const int64_t f = theora->th_granule_frame(decoder, packet.granulepos);
          if (f >= 0) frame = f;
        }
        nextPacketFrame = frame + 1;
        return true;
      }
      if (!pumpPage()) return false;
    }
  }

  // Starts reading where the packet of `keyFrame` can be found. The sound
  // decoded so far goes on when the jump is forward and lands among pages
  // already read; otherwise it starts again from where reading does.
  void seekBefore(int64_t keyFrame) {
    // The last page ending before the key frame: the key frame's packet
    // starts on it or after it.
    auto it = std::partition_point(pages.begin(), pages.end(),
                                   [keyFrame](const TheoraPage& p) { return p.endFrame < keyFrame; });
    const int64_t offset = it == pages.begin() ? 0 : (it - 1)->offset;
    const bool forward = keyFrame > current && !rewound;
    rewound = false;
    // A short jump ahead first reads the sound it passes over, so the
    // sound goes on without a gap.
    if (forward && soundReady && offset > soundReadEnd && offset - syncAt <= kSoundCatchUpBytes)
      while (syncAt <= offset && pumpPage()) {
      }
    const bool soundAgain = !forward || offset > soundReadEnd;
    restartStreams(soundAgain);
    if (soundAgain) readSoundBefore(keyFrame, offset);
    current = -1;
    if (it == pages.begin()) {
      moveTo(0);
      nextPacketFrame = 0;
      return;
    }
    const TheoraPage& start = *(it - 1);
    moveTo(start.offset);
    ogg_page page;
    if (!readPage(page) || !isTheora(ogg_page_serialno(&page))) {
      restartStreams(true);
      moveTo(0);
      nextPacketFrame = 0;
      return;
    }
    ogg_stream_pagein(&theoraStream, &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&theoraStream, &packet) != 0) {
    }
    nextPacketFrame = start.endFrame + 1;
  }

  int64_t keyFrameFor(int64_t frame) const {
    auto it = std::partition_point(pages.begin(), pages.end(),
                                   [frame](const TheoraPage& p) { return p.endFrame <= frame; });
    return it == pages.begin() ? 0 : std::min((it - 1)->keyFrame, frame);
  }
};

MovieStream::MovieStream(std::unique_ptr<MovieStreamParts> parts) : parts_(std::move(parts)) {}
MovieStream::~MovieStream() = default;

bool MovieStream::looksLikeOgg(const uint8_t* bytes, size_t size) {
  return size >= 4 && std::memcmp(bytes, "OggS", 4) == 0;
}

std::unique_ptr<MovieStream> MovieStream::open(std::vector<uint8_t> bytes) {
  if (!looksLikeOgg(bytes.data(), bytes.size())) return nullptr;
  auto parts = std::make_unique<MovieStreamParts>();
  std::string error;
  parts->theora = kitTheoraLibrary(error);
  if (parts->theora == nullptr) {
    kitLogAdd("Movie: " + error + "\n");
    return nullptr;
  }
  parts->bytes = std::move(bytes);
  ogg_sync_init(&parts->sync);
  if (!parts->readHeaders()) return nullptr;
  parts->indexPages();
  if (parts->frameCount <= 0 || parts->pages.empty()) return nullptr;
  parts->moveTo(0);
  parts->restartStreams(true);
  parts->nextPacketFrame = 0;
  return std::unique_ptr<MovieStream>(new MovieStream(std::move(parts)));
}

int MovieStream::width() const { return static_cast<int>(parts_->info.pic_width); }
int MovieStream::height() const { return static_cast<int>(parts_->info.pic_height); }
int64_t MovieStream::frameCount() const { return parts_->frameCount; }
int64_t MovieStream::frameTimeUs() const {
  return std::llround(1e6 * parts_->info.fps_denominator / parts_->info.fps_numerator);
}
int64_t MovieStream::currentFrame() const { return parts_->current; }

void MovieStream::rewind() {
  parts_->rewound = true;
  parts_->current = -1;
}
bool MovieStream::hasSound() const { return parts_->soundReady; }
int MovieStream::soundRate() const { return parts_->soundReady ? static_cast<int>(parts_->vorbisInfo.rate) : 0; }
int64_t MovieStream::soundLength() const { return parts_->soundLength; }

bool MovieStream::advanceTo(int64_t frame) {
  MovieStreamParts& p = *parts_;
  frame = std::clamp<int64_t>(frame, 0, p.frameCount - 1);
  if (frame == p.current) return true;
  // Forward, decoding on through a key frame is cheaper than a jump, and
  // keeps the sound read so far; only a frame far ahead, or one behind,
  // starts again at its key frame.
  const int64_t key = p.keyFrameFor(frame);
  if (p.rewound || frame < p.current || key > p.current + kDecodeOnFrames) p.seekBefore(key);
  ogg_packet packet;
  int64_t f = 0;
  while (p.nextPacket(packet, f)) {
    if (f > frame) {
      // The frame due was lost; the picture before it stays.
      p.hold(packet, f);
      return p.current >= 0;
    }
    if (p.awaitingKey) {
      if (packet.bytes <= 0 || p.theora->th_packet_iskeyframe(&packet) != 1) continue;
      p.awaitingKey = false;
    }
    ogg_int64_t granule = 0;
    const int result = p.theora->th_decode_packetin(p.decoder, &packet, &granule);
    if (result < 0) {
      p.awaitingKey = true;
      return false;
    }
    p.current = f;
    if (f >= frame) return true;
  }
  return false;
}

void MovieStream::picture(uint32_t* out) {
  MovieStreamParts& p = *parts_;
  th_ycbcr_buffer buffer;
  if (p.current < 0 || p.theora->th_decode_ycbcr_out(p.decoder, buffer) != 0) return;
  MoviePicture picture;
  picture.luma = {buffer[0].data, buffer[0].stride};
  picture.blue = {buffer[1].data, buffer[1].stride};
  picture.red = {buffer[2].data, buffer[2].stride};
  picture.x = static_cast<int>(p.info.pic_x);
  picture.y = static_cast<int>(p.info.pic_y);
  picture.width = width();
  picture.height = height();
  picture.chromaShiftX = p.info.pixel_fmt == TH_PF_444 ? 0 : 1;
  picture.chromaShiftY = p.info.pixel_fmt == TH_PF_420 ? 1 : 0;
  convertMoviePicture(picture, out);
}

int MovieStream::takeSound(int64_t from, int frames, float* out) {
  MovieStreamParts& p = *parts_;
  if (!p.soundReady || frames <= 0) return 0;
  const int64_t until = std::min(from + frames, p.soundLength);
  if (until <= from) return 0;
  while ((p.pendingStart < 0 || p.pendingStart + static_cast<int64_t>(p.pending.size() / 2) < until) &&
         p.pumpPage()) {
  }
  const int n = static_cast<int>(until - from);
  for (int i = 0; i < n; ++i) {
    const int64_t at = from + i - p.pendingStart;
    const bool have = p.pendingStart >= 0 && at >= 0 && at < static_cast<int64_t>(p.pending.size() / 2);
    out[2 * i] = have ? p.pending[static_cast<size_t>(at) * 2] : 0.0f;
    out[2 * i + 1] = have ? p.pending[static_cast<size_t>(at) * 2 + 1] : 0.0f;
  }
  if (p.pendingStart >= 0) {
    const int64_t drop = std::clamp<int64_t>(until - p.pendingStart, 0, static_cast<int64_t>(p.pending.size() / 2));
    p.pending.erase(p.pending.begin(), p.pending.begin() + static_cast<ptrdiff_t>(drop * 2));
    p.pendingStart += drop;
  }
  return n;
}
