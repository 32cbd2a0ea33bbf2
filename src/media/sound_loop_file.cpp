/*
 * Reads the loop-point text file beside a sound and passes its start and end to the kit.
 * readLoopFile reads the whole file, and decodeLoopText turns it into UTF-16 by its byte-order
 * mark, or from code page 932 when there is none, cutting it at the first NUL and at 240 units.
 * The first 'L' must begin "LOOPSTART". Its digits come from after the next "=", and the next 'L'
 * must begin "LOOPEND" or "LOOPLENGTH". installLoopFileReader registers readForKit, so the kit
 * asks for this file whenever it loads a sound by name.
 */
#include "media/sound_loop_file.h"

#include <algorithm>
#include <vector>

#include "core/text_encoding.h"
#include "data/file_layer.h"
#include "platform/sound.h"

namespace {

// Only the first 480 bytes of the converted text count.
constexpr size_t kExaminedUnits = 240;

// Needs at least three bytes, which readLoopFile checks first, because the mark tests read b[0] to
// b[2]. In UTF-16, an odd last byte is dropped.
std::u16string decodeLoopText(const std::vector<uint8_t>& b) {
  std::u16string text;
  if ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF)) {
    const bool little = b[0] == 0xFF;
    for (size_t i = 2; i + 1 < b.size(); i += 2)
      text.push_back(static_cast<char16_t>(little ? b[i] | (b[i + 1] << 8) : (b[i] << 8) | b[i + 1]));
  } else {
    const bool utf8 = b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    const std::string bytes(b.begin() + (utf8 ? 3 : 0), b.end());
    text = utf8 ? utf8ToWide(bytes) : utf8ToWide(codePageToUtf8(bytes, nullptr, ".932"));
  }
  const size_t nul = text.find(u'\0');
  if (nul != std::u16string::npos) text.resize(nul);
  if (text.size() > kExaminedUnits) text.resize(kExaminedUnits);
  return text;
}

bool isDigit16(char16_t c) { return c >= u'0' && c <= u'9'; }

bool startsAt(const std::u16string& text, size_t at, std::u16string_view word) {
  return text.compare(at, word.size(), word) == 0;
}

// The first run of digits after the first "=" from `from`; `next` is the
// place after the run. False when there is none.
bool valueAfterEquals(const std::u16string& text, size_t from, int32_t& value, size_t& next) {
  const size_t equals = text.find(u'=', from);
  if (equals == std::u16string::npos) return false;
  size_t at = equals + 1;
  while (at < text.size() && !isDigit16(text[at])) ++at;
  if (at == text.size()) return false;
  int64_t v = 0;
  for (; at < text.size() && isDigit16(text[at]); ++at) v = std::min<int64_t>(INT32_MAX, v * 10 + (text[at] - u'0'));
  value = static_cast<int32_t>(v);
  next = at;
  return true;
}

// Widens the 32-bit results to the kit's 64-bit outputs and leaves them untouched when the file is
// unusable.
bool readForKit(const std::string& soundPath, int64_t& start, int64_t& end) {
  int32_t s = 0, e = 0;
  if (readLoopFile(makeLoopFileName(soundPath), s, e) != 0) return false;
  start = s;
  end = e;
  return true;
}

}  // namespace

std::string makeLoopFileName(const std::string& path) {
  const size_t dot = path.rfind('.');
  return (dot == std::string::npos ? path : path.substr(0, dot)) + "_loop.txt";
}

int readLoopFile(const std::string& path, int32_t& start, int32_t& end) {
  std::vector<uint8_t> bytes;
  if (!fileReadWhole(path, bytes) || bytes.size() < 3) return -1;
  const std::u16string text = decodeLoopText(bytes);

  const size_t startWord = text.find(u'L');
  // Only the first 'L' of the text is tried, so any word with an 'L' placed before "LOOPSTART"
  // makes the file fail.
  if (startWord == std::u16string::npos || !startsAt(text, startWord, u"LOOPSTART")) return -1;
  int32_t first = 0;
  size_t after = 0;
  // The start value must be followed by more text, or no end key can follow.
  if (!valueAfterEquals(text, startWord + 9, first, after) || after >= text.size()) return -1;

  const size_t endWord = text.find(u'L', after);
  if (endWord == std::u16string::npos) return -1;
  bool absolute;
  size_t keyLength;
  if (startsAt(text, endWord, u"LOOPEND")) {
    absolute = true;
    keyLength = 7;
  } else if (startsAt(text, endWord, u"LOOPLENGTH")) {
    absolute = false;
    keyLength = 10;
  } else {
    return -1;
  }
  int32_t second = 0;
  if (!valueAfterEquals(text, endWord + keyLength, second, after)) return -1;
  // LOOPSTART=1000 with LOOPLENGTH=500 gives an end of 1500. With LOOPEND=500 instead, the end is
  // 500, and the next check rejects it.
  const int64_t last = absolute ? second : std::min<int64_t>(INT32_MAX, int64_t{first} + second);
  if (first >= last) return -1;
  start = first;
  end = static_cast<int32_t>(last);
  return 0;
}

void installLoopFileReader() { kitSetLoopFileReader(readForKit); }
