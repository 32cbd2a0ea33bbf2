#pragma once
// The two encodings of ".kova" archive members: the escape-byte LZ stream
// and the Huffman stream with its weight header. Both decoders take damaged
// input: every count, distance and size is checked against the stream and
// the output before use, and damage ends in `false`, never in a read or
// write outside the buffers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// ---- LZ: 9-byte header (u32 decoded size, u32 stream size counting the
// header, escape byte), then tokens.
inline constexpr size_t kLzHeaderBytes = 9;

// The decoded size from the header, or -1 when the stream is too short to
// hold one or its stream size does not fit the bytes given.
int64_t lzDecodedSize(std::span<const uint8_t> stream);

// Decodes the whole stream into `output`, whose size must equal the decoded
// size. False on damage: a token cut short, a code form that is never
// written, a copy from before the start, or output that does not come out
// to exactly the decoded size.
bool lzDecode(std::span<const uint8_t> stream, std::span<uint8_t> output);
// The same into a list that grows as the tokens give bytes, so a header
// that claims more than its tokens hold costs no memory before it fails.
bool lzDecodeGrowing(std::span<const uint8_t> stream, std::vector<uint8_t>& output);

// The most bytes an LZ stream of `streamBytes` bytes (header included) can
// decode to: its longest copy, 8195 bytes, takes a 4-byte token.
uint64_t lzExpansionLimit(uint64_t streamBytes);

// ---- Huffman.
// The tree shared by the encoder and the decoder: nodes 0-255 are the byte
// values, 256-510 the inner nodes in creation order, 510 the root.
struct HuffmanTree {
  static constexpr int kLeaves = 256;
  static constexpr int kNodes = 511;
  static constexpr int kRoot = 510;
  std::array<std::array<uint16_t, 2>, kNodes> children{};  // inner nodes only
  std::array<uint16_t, kNodes> parent{};
};
HuffmanTree buildHuffmanTree(const std::array<uint16_t, 256>& weights);

// The decoded size from the header, or -1 when the header is damaged.
int64_t huffmanDecodedSize(std::span<const uint8_t> stream);

// The most bytes a Huffman stream of `streamBytes` bytes can decode to:
// every code is at least one bit long.
inline uint64_t huffmanExpansionLimit(uint64_t streamBytes) {
  return streamBytes > UINT64_MAX / 8 ? UINT64_MAX : streamBytes * 8;
}

// Decodes into `output`, whose size must equal the decoded size. False on
// damage (the header or the code bits running past the stream).
bool huffmanDecode(std::span<const uint8_t> stream, std::span<uint8_t> output);
