/*
 * Chooses a decoder from a sound file's first bytes and turns comment tags into loop points.
 * openSoundDecoder sends RIFF WAVE bytes to the WAV decoder. It sends Ogg bytes to Opus first and
 * to Vorbis when Opus refuses them. The Ogg decoders pass their comment lists to readLoopComments.
 */
#include "platform/sound_decoder.h"

#include <cstring>
#include <string_view>

namespace {

bool bytesStartWith(const std::vector<uint8_t>& bytes, size_t at, const char* text) {
  const size_t n = std::strlen(text);
  // The length check comes before memcmp, so nothing past the end is read; matching "WAVE" at 8
  // needs at least 12 bytes.
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// Decimal digits at the start of a text; saturates instead of wrapping.
int64_t tagLeadingNumber(std::string_view text) {
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Once value passes (INT64_MAX - 9) / 10, another digit could overflow, so it sticks at
    // INT64_MAX for every later digit.
    value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (c - '0');
  }
  return value;
}

bool keyIs(std::string_view comment, std::string_view key) {
  if (comment.size() < key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char c = comment[i];
    // Only the comment is upper-cased, so the key must be passed in upper case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != key[i]) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<SoundDecoder> openSoundDecoder(const SoundBytes& bytes) {
  // Twelve bytes hold "RIFF", its length and "WAVE", the most either check reads.
  if (!bytes || bytes->size() < 12) return nullptr;
  if (bytesStartWith(*bytes, 0, "RIFF") && bytesStartWith(*bytes, 8, "WAVE")) return openWavDecoder(bytes);
  if (bytesStartWith(*bytes, 0, "OggS")) {
    if (auto opus = openOpusDecoder(bytes)) return opus;
    return openVorbisDecoder(bytes);
  }
  return nullptr;
}

void readLoopComments(const char* const* comments, const int* lengths, int count, SoundFormat& format) {
  int64_t start = -1, length = -1;
  for (int i = 0; i < count; ++i) {
    if (comments[i] == nullptr || lengths[i] <= 0) continue;
    const std::string_view comment(comments[i], static_cast<size_t>(lengths[i]));
    // A later tag overrides an earlier one; a value with no leading digits reads as 0.
    if (keyIs(comment, "LOOPSTART=")) start = tagLeadingNumber(comment.substr(10));
    if (keyIs(comment, "LOOPLENGTH=")) length = tagLeadingNumber(comment.substr(11));
  }
  // A length with no start sets nothing.
  if (start < 0) return;
  format.loopStart = start;
  // Start 1000 and length 500 give loopEnd 1500; a zero length leaves loopEnd as it was.
  if (length > 0) format.loopEnd = start > INT64_MAX - length ? INT64_MAX : start + length;
}
