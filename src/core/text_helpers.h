#pragma once
// Small text helpers: replacement, number to text, Base64 and URL encoding,
// and two that understand the embedded blocks of processed texts (0x01, a
// length byte L counting the bytes after the 0x01, a kind byte, arguments;
// L + 1 bytes in all; kind 1 is the escaped backslash 0x01 0x02 0x01).

#include <cstddef>
#include <string>
#include <string_view>

// Every occurrence of `search`, left to right; an inserted replacement is
// never searched again. An empty `search` leaves the text as it is.
std::string replaceAll(const std::string& text, const std::string& search, const std::string& replacement);

// The signed decimal text of `value`, in a ring of ten buffers per thread:
// valid while intToText is called up to nine more times on that thread.
const char* intToText(int value);

// Standard Base64 (RFC 4648) without line breaks; empty for no bytes or a
// null pointer.
std::string encodeBase64(const void* bytes, size_t count);

// ASCII letters and digits and "&*-.=_" are kept, a space becomes "+", every
// other byte "%XX" in upper-case hexadecimal. "&" and "=" stay, so a whole
// query text can be passed.
std::string encodeUrl(const std::string& text);

// The longest text a command makes (64 MiB): a string operation's result,
// an expanded text. A longer one, as from a text doubled on every pass of a
// loop, is reported and ends the script instead of taking every byte of
// memory.
inline constexpr size_t kMaxTextBytes = size_t{64} << 20;

// Position of `needle` in `text` from `start`, or -1. A needle of one to
// three bytes is not found inside embedded blocks (unless it starts with
// 0x01 itself); a longer needle is searched plainly. An empty needle gives
// -1; a negative start counts as 0. Linear in the text's length whatever
// the needle.
int findSkippingBlocks(const std::string& text, const std::string& needle, int start);

// findSkippingBlocks in pieces, for a caller that looks up between them
// (long work): one piece looks at about `budget` positions from `from`.
// `found` is the match, or npos; then `next` is where the next piece goes
// on, or npos when the text holds no further match.
struct TextSearchPiece {
  size_t found = std::string_view::npos;
  size_t next = std::string_view::npos;
};
TextSearchPiece searchPieceSkippingBlocks(std::string_view text, std::string_view needle, size_t from,
                                          size_t budget);

// The first `needle` in `text` at or after `from` (npos: none), plainly and
// in time linear in the text and the needle: a long needle that almost
// matches everywhere costs no more than a short one.
size_t findPlainText(std::string_view text, std::string_view needle, size_t from);

// The visible text of a processed text: the escaped backslash becomes "\",
// a ruby block (kind 9) keeps its base text up to the "," and drops the rest
// up to "]", kinds 23 and 34 drop their text up to "]", other blocks go.
std::string toPlainText(const std::string& text);

// A file path written in a string variable, as commands use it: every
// escaped backslash block (0x01 0x02 0x01) becomes "\", then every "\\"
// becomes "\", each until none is left.
std::string pathFromScriptText(std::string text);

// Every run of `byte` cut to one, as removing one of each doubled pair
// until none is left would, in one pass.
std::string withRunsCollapsed(std::string_view text, char byte);

// CR LF for every line feed that does not already follow a CR, so text
// that holds CR LF pairs is not given a second CR.
std::string withCrLfLineEnds(std::string_view text);
