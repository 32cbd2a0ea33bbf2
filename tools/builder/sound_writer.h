#pragma once
// Sound files for made games: 16-bit PCM WAV written byte by byte, with an
// optional sampler chunk that marks one forward loop.

#include <cstdint>
#include <vector>

// The sampler chunk ("smpl", header included) of one forward loop from
// `loopStart` to `lastSample`, the last frame played before the wrap.
std::vector<uint8_t> buildSamplerChunk(uint32_t loopStart, uint32_t lastSample);

// Interleaved samples in -1..1 (clamped). `extraChunks` go between the
// format and the samples.
std::vector<uint8_t> buildWav(const std::vector<float>& samples, int channels, int rate,
                              const std::vector<uint8_t>& extraChunks = {});
