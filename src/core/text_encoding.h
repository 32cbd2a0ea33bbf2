#pragma once
// Conversions between the program's narrow text (UTF-8), wide text (UTF-16)
// and the legacy code pages that older game data and save files use (932
// Japanese, 949 Korean, 950 Traditional Chinese, 936 Simplified Chinese,
// 1252 Western European).
//
// Every conversion stops at the first zero of its input. None reports an
// error: bad input never fails, it is replaced instead —
//  - a malformed UTF-8 sequence becomes one U+FFFD per maximal bad subpart
//    (overlong forms, encoded surrogates and values above U+10FFFF included);
//  - an unpaired UTF-16 surrogate becomes U+FFFD in UTF-8;
//  - a code-page byte sequence without a character becomes U+30FB in the
//    CJK code pages (U+FFFD in any other), a pair counting once;
//  - a character the target code page lacks becomes "?" (one per character,
//    a surrogate pair counting once).
// A null text pointer is treated as an empty text.
//
// Functions returning `const char*` or `const char16_t*` point into a ring
// of ten results of that function: the result stays valid while the same
// function is called up to nine more times on the same thread. Each thread
// has its own rings (the download worker converts too), so callers copy
// what they keep longer.

#include <string>
#include <string_view>

// The code page a locale name such as "jpn_jpn.932" names: the leading digits
// after its first "." (the whole name when it has no "."); 0 when there are
// none, which stands for the default code page.
int codePageOfLocale(std::string_view localeName);

// The code page used for code page 0: games of this kit come from Japanese
// systems, whose narrow code page is 932.
inline constexpr int kDefaultCodePage = 932;

// What a UTF-8 text file may begin with; readers skip it, some writers add it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

const char16_t* utf8ToWide(const char* text);
inline const char16_t* utf8ToWide(const std::string& text) { return utf8ToWide(text.c_str()); }

const char* wideToUtf8(const char16_t* text);
inline const char* wideToUtf8(const std::u16string& text) { return wideToUtf8(text.c_str()); }

// A leading byte-order mark (U+FEFF or U+FFFE) is dropped when more text
// follows it.
const char* wideToCodePage(const char16_t* text, std::string_view localeName);

const char* utf8ToCodePage(const char* text, std::string_view localeName);
inline const char* utf8ToCodePage(const std::string& text, std::string_view localeName) {
  return utf8ToCodePage(text.c_str(), localeName);
}

// `byteLength`, when not null, receives the result's length in bytes. An
// empty input leaves the ring untouched.
std::string codePageToUtf8(const char* text, int* byteLength, std::string_view localeName);
inline std::string codePageToUtf8(const std::string& text, int* byteLength, std::string_view localeName) {
  return codePageToUtf8(text.c_str(), byteLength, localeName);
}

// Like codePageToUtf8, but embedded blocks (0x01, length byte L, L - 1 more
// bytes) pass through byte for byte. A length byte above 15 means the 0x01
// was not a block, and the whole text is converted plainly instead.
std::string codePageToUtf8KeepingBlocks(const std::string& text, std::string_view localeName);

// A lenient structural test used to guess whether a file is UTF-8: lead
// bytes and the count of continuation bytes are checked, overlong forms and
// surrogates are not. Null is not valid; the empty text is.
bool isValidUtf8(const char* text);

// Width of a UTF-8 text in half-width columns: ASCII and the half-width
// katakana forms take one, every other character two; control bytes take
// nothing of their own.
int countDisplayColumns(const char* text);
inline int countDisplayColumns(const std::string& text) { return countDisplayColumns(text.c_str()); }
