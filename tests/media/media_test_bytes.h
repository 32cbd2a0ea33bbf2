#pragma once
// Byte strings for the text tests, written as numbers so that no escape
// sequence swallows the character behind it.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/hex_text.h"

inline std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values) text += static_cast<char>(static_cast<uint8_t>(v));
  return text;
}
