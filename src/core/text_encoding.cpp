/*
 * Converts between UTF-8, UTF-16 and legacy code pages, with UTF-16 as the middle step. UTF-8 is
 * decoded and encoded here by hand, while code pages go through iconv descriptors opened as "CP"
 * plus the page number and kept per thread and per page. Where iconv rejects input, the bytes and
 * characters that only the Windows tables define are added by hand; anything else gets a
 * replacement, and conversion resumes after it. The converting functions build their result in a
 * local string, then copy it into a thread-local ring slot of their own and return either a
 * pointer into it or a copy.
 */
#include "core/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "platform/text_chars.h"

namespace {

// Stands for bad UTF-8, for unpaired surrogates, and for undefined bytes in any page other than
// the four CJK ones.
constexpr char16_t kUnicodeReplacement = 0xFFFD;
// What the Windows tables of the CJK code pages give for an undefined byte
// sequence, so converted text looks as it did there.
constexpr char16_t kCjkReplacement = 0x30FB;
constexpr char kMissingCharacter = '?';
constexpr int kUtf8CodePage = 65001;

template <class Text>
class ResultRing {
 public:
  // Slots are assigned, not moved into, so a slot keeps its storage and a
  // stale pointer from a caller sees changed text rather than freed memory.
  Text& next() {
    // The index moves before use, so the first result lands in slot 1, and a slot is reused on
    // every tenth call.
    index_ = (index_ + 1) % static_cast<int>(slots_.size());
    return slots_[static_cast<size_t>(index_)];
  }

 private:
  std::array<Text, 10> slots_{};
  int index_ = 0;
};

thread_local ResultRing<std::u16string> utf8ToWideRing;
thread_local ResultRing<std::string> wideToUtf8Ring;
thread_local ResultRing<std::string> wideToCodePageRing;
thread_local ResultRing<std::string> utf8ToCodePageRing;
thread_local ResultRing<std::string> codePageToUtf8Ring;
thread_local ResultRing<std::string> keepingBlocksRing;

std::string_view untilZero(const char* text) { return text ? std::string_view(text) : std::string_view(); }

std::u16string_view untilZero(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// ---- UTF-8 and UTF-16 -----------------------------------------------------

void appendUtf16(std::u16string& out, char32_t c) {
  // Characters above U+FFFF become a surrogate pair: for U+1F600, c - 0x10000 is 0xF600, which
  // gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Strict decoding: a bad sequence is replaced by one U+FFFD for its longest
// valid-looking start, the way current Windows and the Unicode standard do.
std::u16string decodeUtf8(std::string_view in) {
  std::u16string out;
  // Each input byte yields at most one UTF-16 unit (a four-byte sequence gives two), so in.size()
  // units always suffice.
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int following = 0;
    char32_t c = 0;
    // low and high bound only the first continuation byte; after it the loop resets them to 80 to
    // BF, so the special ranges apply to the second byte alone.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      following = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      following = 3;
      c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      // Continuation bytes without a lead, C0, C1 and F5 to FF each give one U+FFFD and consume
      // one byte.
      out.push_back(kUnicodeReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool complete = true;
    for (int k = 0; k < following; ++k, ++j) {
      if (j >= in.size()) {
        complete = false;
        break;
      }
      const auto b = static_cast<unsigned char>(in[j]);
      // A byte out of range ends the sequence without being consumed: for E0 80 41, 80 is below
      // A0, so one U+FFFD covers E0 alone, 80 then gives its own U+FFFD as a stray byte, and 41
      // becomes 'A'.
      if (b < low || b > high) {
        complete = false;
        break;
      }
      c = (c << 6) | (b & 0x3F);
      low = 0x80;
      high = 0xBF;
    }
    if (complete) {
      appendUtf16(out, c);
    } else {
      out.push_back(kUnicodeReplacement);
    }
    // j has passed only the bytes that fitted, so a truncated E3 81 at the end gives one U+FFFD
    // for both bytes.
    i = j;
  }
  return out;
}

std::string encodeUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size() * 3);
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t u = in[i];
    // A high surrogate directly followed by a low one combines into one character, and the low
    // unit is skipped.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      kitAppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u - 0xD800) << 10) | (in[i + 1] - 0xDC00)));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      kitAppendUtf8(out, kUnicodeReplacement);
    } else {
      kitAppendUtf8(out, u);
    }
  }
  return out;
}

// ---- Code pages through iconv -----------------------------------------------

class IconvHandle {
 public:
  // iconv_open reports failure as (iconv_t)-1, which valid() tests; copying is deleted so each
  // descriptor is closed once.
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Naming the byte order makes iconv read and write char16_t units as they lie in memory, with no
// byte-order mark added.
constexpr const char* kNativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

struct CodePageConverter {
  explicit CodePageConverter(const std::string& name)
      : toWide(kNativeUtf16, name.c_str()), fromWide(name.c_str(), kNativeUtf16) {}
  IconvHandle toWide;
  IconvHandle fromWide;
  bool valid() const { return toWide.valid() && fromWide.valid(); }
};

bool isCjkCodePage(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// iconv descriptors carry state, so each thread keeps its own.
CodePageConverter* converterFor(int codePage) {
  // std::map nodes never move, so the returned pointer stays valid for the thread's life; a page
  // iconv cannot open stays in the map and is reported as null each time without being opened
  // again.
  thread_local std::map<int, CodePageConverter> converters;
  auto found = converters.find(codePage);
  if (found == converters.end()) {
    found = converters.try_emplace(codePage, "CP" + std::to_string(codePage)).first;
  }
  return found->second.valid() ? &found->second : nullptr;
}

// The code page actually used: 0 and pages iconv does not know fall back to
// the default.
int resolveCodePage(std::string_view localeName) {
  // "jpn_jpn.932" gives 932 once CP932 opens; "C" has no digits, gives 0, and falls to
  // kDefaultCodePage like any page iconv cannot open.
  const int codePage = codePageOfLocale(localeName);
  if (codePage == kUtf8CodePage) return codePage;
  if (codePage != 0 && converterFor(codePage)) return codePage;
  return kDefaultCodePage;
}

// Used only to size a replacement: a lead followed by a trail is skipped as one pair with one
// replacement.
bool isDoubleByteLead(int codePage, unsigned char b) {
  if (codePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (codePage == 936 || codePage == 949 || codePage == 950) return b >= 0x81 && b <= 0xFE;
  return false;
}

bool isDoubleByteTrail(int codePage, unsigned char b) {
  if (codePage == 932) return b >= 0x40 && b <= 0xFC && b != 0x7F;
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Single bytes that the Windows tables define and glibc's do not: 1252 maps
// its five unassigned bytes to the C1 controls, 932 maps 0x80 to U+0080 and
// 0xA0, 0xFD to 0xFF to private-use characters. Returns 0 when none applies.
char16_t windowsOnlyByte(int codePage, unsigned char b) {
  if (codePage == 1252 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)) return b;
  if (codePage == 932) {
    if (b == 0x80) return 0x0080;
    if (b == 0xA0) return 0xF8F0;
    // FD, FE and FF map to F8F1, F8F2 and F8F3.
    if (b >= 0xFD) return static_cast<char16_t>(0xF8F1 + (b - 0xFD));
  }
  return 0;
}

// The reverse of windowsOnlyByte by a linear search of 80 to FF; returns -1 when no byte maps to
// c.
int windowsOnlyCharacter(int codePage, char16_t c) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (windowsOnlyByte(codePage, static_cast<unsigned char>(b)) == c) return b;
  }
  return -1;
}

std::u16string codePageBytesToWide(std::string_view in, int codePage) {
  if (codePage == kUtf8CodePage) return decodeUtf8(in);
  CodePageConverter* converter = converterFor(codePage);
  std::u16string out;
  if (!converter) return out;
  iconv_t cd = converter->toWide.get();
  // Null buffers reset the descriptor's conversion state, which the cached descriptor may still
  // hold from an earlier call on this thread.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const char16_t replacement = isCjkCodePage(codePage) ? kCjkReplacement : kUnicodeReplacement;

  // A fixed buffer reused each round: on E2BIG its output is appended and iconv continues where it
  // stopped.
  std::u16string buffer(in.size() + 8, u'\0');
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer.data());
    size_t outLeft = buffer.size() * sizeof(char16_t);
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(buffer.data(), (buffer.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t));
    // Success or E2BIG just loops; past this point inPtr points at the rejected byte, since iconv
    // advances only past what it converted.
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    // A byte sequence without a character (EILSEQ) or cut off at the end
    // (EINVAL): replace it and go on after it.
    const auto b = static_cast<unsigned char>(*inPtr);
    size_t skip = 1;
    if (char16_t special = windowsOnlyByte(codePage, b)) {
      out.push_back(special);
    } else {
      // In 932, 81 7F is no pair because 7F is not a trail byte, so 81 alone becomes U+30FB and 7F
      // is then converted on its own.
      if (isDoubleByteLead(codePage, b) && inLeft >= 2 && isDoubleByteTrail(codePage, static_cast<unsigned char>(inPtr[1]))) {
        skip = 2;
      }
      out.push_back(replacement);
    }
    inPtr += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::string wideToCodePageBytes(std::u16string_view in, int codePage) {
  if (codePage == kUtf8CodePage) return encodeUtf8(in);
  CodePageConverter* converter = converterFor(codePage);
  std::string out;
  if (!converter) return out;
  iconv_t cd = converter->fromWide.get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  std::string buffer(in.size() * 2 + 16, '\0');
  char* inPtr = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
  size_t inLeft = in.size() * sizeof(char16_t);
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(buffer.data(), buffer.size() - outLeft);
    if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
    char16_t c;
    // inPtr is a byte pointer into the UTF-16 input, so the unit is copied out rather than read
    // through a cast.
    std::memcpy(&c, inPtr, sizeof c);
    size_t skip = sizeof(char16_t);
    // Characters that only the Windows tables map go back to their byte, for example U+F8F1 to FD
    // in 932.
    if (int special = windowsOnlyCharacter(codePage, c); special >= 0) {
      out.push_back(static_cast<char>(special));
    } else {
      // A valid pair is skipped as four bytes with one "?", a lone surrogate as two.
      if (c >= 0xD800 && c <= 0xDBFF && inLeft >= 2 * sizeof(char16_t)) {
        char16_t low;
        std::memcpy(&low, inPtr + sizeof(char16_t), sizeof low);
        if (low >= 0xDC00 && low <= 0xDFFF) skip *= 2;
      }
      out.push_back(kMissingCharacter);
    }
    inPtr += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

bool isByteOrderMark(char16_t c) { return c == 0xFEFF || c == 0xFFFE; }

}  // namespace

int codePageOfLocale(std::string_view localeName) {
  const size_t dot = localeName.find('.');
  // Digits are read after the first dot up to the first non-digit: "jpn_jpn.932" gives 932,
  // "65001" with no dot gives 65001, and "jpn.x" gives 0.
  if (dot != std::string_view::npos) localeName.remove_prefix(dot + 1);
  int codePage = 0;
  for (char ch : localeName) {
    if (ch < '0' || ch > '9') break;
    codePage = codePage * 10 + (ch - '0');
    if (codePage > 99999) return 0;  // no such code page; also keeps the sum in range
  }
  return codePage;
}

const char16_t* utf8ToWide(const char* text) {
  std::u16string result = decodeUtf8(untilZero(text));
  std::u16string& slot = utf8ToWideRing.next();
  slot.assign(result);
  return slot.c_str();
}

const char* wideToUtf8(const char16_t* text) {
  std::string result = encodeUtf8(untilZero(text));
  std::string& slot = wideToUtf8Ring.next();
  slot.assign(result);
  return slot.c_str();
}

const char* wideToCodePage(const char16_t* text, std::string_view localeName) {
  std::u16string_view wide = untilZero(text);
  if (wide.size() >= 2 && isByteOrderMark(wide[0])) wide.remove_prefix(1);
  std::string result = wideToCodePageBytes(wide, resolveCodePage(localeName));
  std::string& slot = wideToCodePageRing.next();
  slot.assign(result);
  return slot.c_str();
}

const char* utf8ToCodePage(const char* text, std::string_view localeName) {
  // Unlike wideToCodePage, this drops no byte-order mark: a UTF-8 mark decodes to U+FEFF and is
  // converted like any other character.
  std::string result = wideToCodePageBytes(decodeUtf8(untilZero(text)), resolveCodePage(localeName));
  std::string& slot = utf8ToCodePageRing.next();
  slot.assign(result);
  return slot.c_str();
}

std::string codePageToUtf8(const char* text, int* byteLength, std::string_view localeName) {
  const std::string_view bytes = untilZero(text);
  if (bytes.empty()) {
    if (byteLength) *byteLength = 0;
    return {};
  }
  std::string result = encodeUtf8(codePageBytesToWide(bytes, resolveCodePage(localeName)));
  std::string& slot = codePageToUtf8Ring.next();
  slot.assign(result);
  // A code page can map a byte to U+0000 only through a zero byte, which
  // ends the input, so the slot holds no zero of its own.
  if (byteLength) *byteLength = static_cast<int>(slot.size());
  return slot;
}

std::string codePageToUtf8KeepingBlocks(const std::string& text, std::string_view localeName) {
  const std::string_view bytes = untilZero(text.c_str());
  // Without any 0x01, the text is converted in one piece, exactly as codePageToUtf8 does.
  if (bytes.find('\x01') == std::string_view::npos) return codePageToUtf8(text.c_str(), nullptr, localeName);

  std::string output;
  std::string pending;
  // Plain text between blocks gathers in `pending` and is converted as its own text before each
  // block and at the end.
  auto flushPending = [&] {
    if (!pending.empty()) output += codePageToUtf8(pending.c_str(), nullptr, localeName);
    pending.clear();
  };
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\x01') {
      pending.push_back(bytes[i]);
      ++i;
      continue;
    }
    flushPending();
    // The view stops at the first zero, so a length of 0 only means the 0x01 was the last byte,
    // and it passes alone; for 01 03 AA BB the block ends at i + 4 and all four bytes are copied
    // unconverted.
    const unsigned length = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    // A length above 15 drops what was built so far and converts the whole text plainly.
    if (length > 15) return codePageToUtf8(text.c_str(), nullptr, localeName);
    const size_t blockEnd = std::min(bytes.size(), i + length + 1);
    output.append(bytes.substr(i, blockEnd - i));
    i = blockEnd;
  }
  flushPending();

  std::string& slot = keepingBlocksRing.next();
  slot.assign(output);
  return slot;
}

bool isValidUtf8(const char* text) {
  if (!text) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char lead = *p++;
    int following;
    if (lead < 0x80) {
      following = 0;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
      following = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
      following = 3;
    } else {
      return false;
    }
    for (int k = 0; k < following; ++k, ++p) {
      // The terminating zero fails this test, so the walk never passes it.
      if (*p < 0x80 || *p > 0xBF) return false;
    }
  }
  return true;
}

int countDisplayColumns(const char* text) {
  const std::string_view bytes = untilZero(text);
  auto byteAt = [&](size_t i) -> unsigned char { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
  auto sequenceLength = [](unsigned char b) -> size_t {
    if (b >= 0x20 && b <= 0x7E) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
  };
  // Only the half-width forms U+FF66 to U+FFDF (EF BD A6-BF, EF BE 80-BF,
  // EF BF 80-9F) are narrow among the multi-byte characters.
  auto isHalfWidthForm = [](unsigned char a, unsigned char b, unsigned char c) {
    if (a != 0xEF) return false;
    return (b == 0xBD && c >= 0xA6 && c <= 0xBF) || (b == 0xBE && c >= 0x80 && c <= 0xBF) ||
           (b == 0xBF && c >= 0x80 && c <= 0x9F);
  };

  int columns = 0;
  size_t runStart = 0;
  size_t p = 0;
  while (p < bytes.size()) {
    // The length comes from the lead byte alone and continuation bytes are not checked; a sequence
    // cut off at the end moves p past the end, which ends the loop, while byteAt reads 0 beyond
    // it.
    const size_t n = sequenceLength(byteAt(p));
    if (n == 0) {
      ++p;  // control and stray bytes join the next run
      continue;
    }
    p += n;
    // A one-byte run is ASCII; a longer run counts one column only for a half-width form such as
    // EF BD B1 (U+FF71), and two otherwise.
    if (p - runStart == 1) {
      columns += 1;
    } else {
      columns += isHalfWidthForm(byteAt(runStart), byteAt(runStart + 1), byteAt(runStart + 2)) ? 1 : 2;
    }
    runStart = p;
  }
  return columns;
}
