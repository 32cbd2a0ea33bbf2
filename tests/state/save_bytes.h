/*
 * Builds save bytes by hand for the reading tests, and runs a section writer through both save
 * passes. SaveBytes returns itself from each append so calls chain; its text helpers write a
 * length that counts the trailing zero, in 16 or 32 bits. writeSection counts first, writes again
 * with the counted size, and checks that both passes end at the same position.
 */
#pragma once
// Hand-built save-section bytes, little-endian, for reading tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "state/save_buffer.h"

struct SaveBytes {
  std::vector<uint8_t> bytes;

  SaveBytes& u8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  SaveBytes& i16(int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    bytes.push_back(static_cast<uint8_t>(u));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
    return *this;
  }
  SaveBytes& i32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  SaveBytes& text16(const std::string& t) {
    i16(static_cast<int16_t>(t.size() + 1));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return u8(0);
  }
  SaveBytes& text32(const std::string& t) {
    i32(static_cast<int32_t>(t.size() + 1));
    bytes.insert(bytes.end(), t.begin(), t.end());
    return u8(0);
  }
};

// Runs a section writer through both passes and returns the bytes.
template <typename Writer>
std::vector<uint8_t> writeSection(Writer write) {
  beginSaveWrite(true);
  write();
  const int32_t size = saveBuffer.position;
  beginSaveWrite(false, size);
  write();
  // The two passes must end at the same position, or the counted size and the written bytes
  // disagree.
  EXPECT_EQ(saveBuffer.position, size);
  return saveBuffer.data;
}
