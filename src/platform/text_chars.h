#pragma once
// Stepping through texts character by character: the byte length of a
// character in the game's code pages and UTF-8 decoding for the font layer.

#include <cstddef>
#include <string>
#include <string_view>

// Bytes of the character at the start of `text` in a code page: 65001
// (UTF-8) 1 to 4, the double-byte pages 932, 936, 949 and 950 1 or 2, any
// other page 1. Never more than the text holds; 0 for an empty text and -1
// for a byte that cannot start a UTF-8 character.
int kitGetCharByteCount(int codePage, std::string_view text);

// Decodes the UTF-8 character at `pos` and moves `pos` past it. A byte
// that starts no valid character gives kBadChar and moves one byte on, so a
// text cut inside a character never stops the walk.
constexpr char32_t kBadChar = 0xFFFFFFFFu;
char32_t kitDecodeUtf8(std::string_view text, size_t& pos);
void kitAppendUtf8(std::string& out, char32_t code);
