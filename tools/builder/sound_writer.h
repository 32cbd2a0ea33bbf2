#pragma once
// Sound files for made games: 16-bit PCM WAV written byte by byte, with an
// optional sampler chunk that marks one forward loop, and Ogg Vorbis and
// Ogg Opus through the system's own encoders.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The sampler chunk ("smpl", header included) of one forward loop from
// `loopStart` to `lastSample`, the last frame played before the wrap.
std::vector<uint8_t> buildSamplerChunk(uint32_t loopStart, uint32_t lastSample);

// Interleaved samples in -1..1 (clamped). `extraChunks` go between the
// format and the samples.
std::vector<uint8_t> buildWav(const std::vector<float>& samples, int channels, int rate,
                              const std::vector<uint8_t>& extraChunks = {});

// Comment tags ("LOOPSTART", "1000") of an Ogg sound.
using SoundTags = std::vector<std::pair<std::string, std::string>>;

// Interleaved samples in -1..1 as Ogg Vorbis (quality 0.4 of the encoder's
// -0.1..1 scale).
std::vector<uint8_t> buildOggVorbis(const std::vector<float>& samples, int channels, int rate,
                                    const SoundTags& tags = {});
// Interleaved samples in -1..1 at 48 kHz as Ogg Opus; empty when the
// encoder refuses the channel count.
std::vector<uint8_t> buildOggOpus(const std::vector<float>& samples, int channels, const SoundTags& tags = {});
