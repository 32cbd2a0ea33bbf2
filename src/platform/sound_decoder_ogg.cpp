// Ogg Vorbis (vorbisfile) and Ogg Opus (opusfile), both read from memory.
// Opus always decodes at 48 kHz; it is mixed down to two channels by the
// library, since the mixer plays no more than two.

#include <opus/opusfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/log.h"
#include "platform/ogg_header_checks.h"
#include "platform/opus_library.h"
#include "platform/sound_decoder.h"

namespace {

// ---- Vorbis

struct MemoryReader {
  // Not owned: the decoder's bytes_ keeps this vector alive.
  const std::vector<uint8_t>* bytes;
  size_t position = 0;
};

// Read callback with fread's contract: whole items only; with size 4, count 10 and 9 bytes left, 2
// items (8 bytes) are copied.
size_t memoryRead(void* out, size_t size, size_t count, void* source) {
  auto* r = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  const size_t left = r->bytes->size() - r->position;
  const size_t items = std::min(count, left / size);
  std::memcpy(out, r->bytes->data() + r->position, items * size);
  r->position += items * size;
  return items;
}

// SEEK_SET keeps base 0; a target outside 0..size returns -1 and leaves the position unchanged, so
// position never passes the end.
int memorySeek(void* source, ogg_int64_t offset, int origin) {
  auto* r = static_cast<MemoryReader*>(source);
  int64_t base = 0;
  if (origin == SEEK_CUR) base = static_cast<int64_t>(r->position);
  else if (origin == SEEK_END) base = static_cast<int64_t>(r->bytes->size());
  const int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(r->bytes->size())) return -1;
  r->position = static_cast<size_t>(target);
  return 0;
}

long memoryTell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->position); }

class VorbisStreamDecoder : public SoundDecoder {
 public:
  // bytes_ is declared before reader_, so reader_ is built over the vector already held.
  explicit VorbisStreamDecoder(SoundBytes bytes) : bytes_(std::move(bytes)), reader_{bytes_.get()} {}
  ~VorbisStreamDecoder() override {
    // open_ is set as soon as ov_open_callbacks succeeds, so a file refused for its format is
    // still cleared here.
    if (open_) ov_clear(&file_);
  }

  bool open() {
    // No close callback: memory has nothing to close.
    const ov_callbacks callbacks{memoryRead, memorySeek, nullptr, memoryTell};
    if (ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks) != 0) return false;
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    if (info == nullptr || info->channels < 1 || info->channels > kMaxSoundChannels || info->rate < 1 ||
        info->rate > kMaxSoundRate)
      return false;
    format_.channels = info->channels;
    format_.sampleRate = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(&file_, -1);
    format_.frames = total >= 0 ? total : -1;
    if (const vorbis_comment* c = ov_comment(&file_, -1))
      readLoopComments(c->user_comments, c->comment_lengths, c->comments, format_);
    return true;
  }

  int64_t read(float* out, int64_t frames) override {
    int64_t done = 0;
    int holes = 0;
    while (done < frames) {
      float** pcm = nullptr;
      int link = 0;
      // At most 4096 frames per library call, which keeps the request within an int.
      const int want = static_cast<int>(std::min<int64_t>(frames - done, 4096));
      const long got = ov_read_float(&file_, &pcm, want, &link);
      // OV_HOLE is negative: the first seven gaps of a read call are skipped, the eighth ends the
      // read like an error.
      if (got == OV_HOLE && ++holes < 8) continue;  // a gap in the stream: go on after it
      if (got <= 0) break;
      // A chained stream may change its channel count: missing channels are
      // silent, extra ones dropped.
      const vorbis_info* info = ov_info(&file_, link);
      // With no info for the link, have is 0 and every channel is written as silence.
      const int have = info ? std::min(info->channels, format_.channels) : 0;
      const int channels = format_.channels;
      for (long i = 0; i < got; ++i) {
        // The library hands one array per channel; they are interleaved here into out.
        float* frame = out + (done + i) * channels;
        for (int c = 0; c < channels; ++c) frame[c] = c < have ? pcm[c][i] : 0.0f;
      }
      done += got;
    }
    return done;
  }

  bool seek(int64_t frame) override { return ov_pcm_seek(&file_, frame) == 0; }

 private:
  SoundBytes bytes_;
  MemoryReader reader_;
  OggVorbis_File file_{};
  bool open_ = false;
};

// ---- Opus

class OpusStreamDecoder : public SoundDecoder {
 public:
  // op_ is kept by reference, so the library table must outlive the decoder.
  OpusStreamDecoder(SoundBytes bytes, const KitOpusLibrary& op) : bytes_(std::move(bytes)), op_(op) {}
  ~OpusStreamDecoder() override {
    if (file_) op_.op_free(file_);
  }

  bool open() {
    int error = 0;
    // The library reads bytes_ in place; bytes_ keeps them alive for the decoder's life.
    file_ = op_.op_open_memory(bytes_->data(), bytes_->size(), &error);
    if (file_ == nullptr) return false;
    // Fixed to match op_read_float_stereo, which always writes two channels at 48 kHz.
    format_.channels = 2;
    format_.sampleRate = 48000;
    const ogg_int64_t total = op_.op_pcm_total(file_, -1);
    format_.frames = total >= 0 ? total : -1;
    if (const OpusTags* tags = op_.op_tags(file_, -1))
      readLoopComments(tags->user_comments, tags->comment_lengths, tags->comments, format_);
    return true;
  }

  int64_t read(float* out, int64_t frames) override {
    int64_t done = 0;
    int failures = 0;
    while (done < frames) {
      // room counts floats, two per frame; 10000 frames wanted gives a first call of 5760 frames,
      // 11520 floats.
      const int room = static_cast<int>(std::min<int64_t>(frames - done, 5760) * 2);
      // got counts frames, not floats.
      const int got = op_.op_read_float_stereo(file_, out + done * 2, room);
      // OP_HOLE is negative: seven holes per read call are skipped, the eighth ends the read.
      if (got == OP_HOLE && ++failures < 8) continue;
      if (got <= 0) break;
      done += got;
    }
    return done;
  }

  bool seek(int64_t frame) override { return op_.op_pcm_seek(file_, frame) == 0; }

 private:
  SoundBytes bytes_;
  const KitOpusLibrary& op_;
  OggOpusFile* file_ = nullptr;
};

}  // namespace

std::unique_ptr<SoundDecoder> openVorbisDecoder(const SoundBytes& bytes) {
  // Bytes this check rejects never reach vorbisfile.
  if (!oggVorbisSetupsAreDecodable(bytes->data(), bytes->size())) return nullptr;
  auto decoder = std::make_unique<VorbisStreamDecoder>(bytes);
  // A failed open destroys the decoder, whose destructor clears the file only if it was opened.
  if (!decoder->open()) return nullptr;
  return decoder;
}

std::unique_ptr<SoundDecoder> openOpusDecoder(const SoundBytes& bytes) {
  if (!oggOpusLinksHoldSound(bytes->data(), bytes->size())) return nullptr;
  std::string error;
  const KitOpusLibrary* op = kitOpusLibrary(error);
  // Without the run-time library this logs why and returns null, so openSoundDecoder goes on to
  // try Vorbis.
  if (op == nullptr) {
    kitLogAdd("Sound: " + error + "\n");
    return nullptr;
  }
  auto decoder = std::make_unique<OpusStreamDecoder>(bytes, *op);
  if (!decoder->open()) return nullptr;
  return decoder;
}
