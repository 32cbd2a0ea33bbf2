#pragma once
// Two-way scrambling of a byte range of a data or save file by up to three
// XOR streams of the C run time's generator, with an 8-bit checksum.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Scrambles (or, being XOR, unscrambles) bytes [start, end) of `buffer`.
//  - seedCount 0 to 3 streams, seeded from `seeds`; when seedCount >= 1 and
//    all of those seeds are 0 the range is plain: nothing happens at all.
//  - checkMode < 0 (writing): checks[0] := sum of the range mod 256 taken
//    before scrambling; > 0 (reading): the sum after the streams must equal
//    checks[0]; 0: no checksum.
// On a mismatch the file `fileName` is renamed to a ".broken" name, the
// damage is reported and the program ends (see setDataFileExitHook);
// returns false only when the exit hook returns. The range is clipped to
// the buffer.
bool scrambleDataFile(std::span<uint8_t> buffer, size_t start, size_t end, int seedCount, const uint8_t* seeds,
                      int checkMode, uint8_t* checks, const std::string& fileName);

// Every block of the range takes all its streams and its checksum while it
// is in the cache. The sum after an unscramble without a check (mode 0) is
// kept for the very next call: when that is the check of the same buffer
// from the same start to no further than the unscrambled end (count 0,
// mode > 0, as every reader does it after parsing), it is answered without
// reading the bytes again. A load of another file forgets it.
void forgetUnscrambledRange();
// One piece of an unscramble without a check: the bytes [pieceStart,
// pieceEnd) of a range whose streams begin at `rangeStart` (the part of the
// piece before it is left alone). Pieces may be done in any order and on
// any threads, and give the bytes one scrambleDataFile over the range
// gives. All-zero seeds are the caller's to skip. Returns the sum of the
// piece's bytes afterwards.
uint8_t unscramblePiece(std::span<uint8_t> buffer, size_t rangeStart, size_t pieceStart, size_t pieceEnd,
                        int seedCount, const uint8_t* seeds);
// Records a range unscrambled in pieces, with the sum of all its bytes
// afterwards, as an unscramble without a check over the whole range does.
void noteUnscrambledRange(std::span<const uint8_t> buffer, size_t start, size_t end, uint8_t sum);

// The key generators, narrowest first. The widest the processor has is
// used; tests set a lower limit to hold each narrower one to the same
// results.
enum class ScramblerKernel { portable, avx2, avx512 };
void setScramblerKernelLimit(ScramblerKernel widest);

// Sum of bytes [start, end) of `buffer` modulo 256 (clipped to the buffer).
uint8_t dataChecksum(std::span<const uint8_t> buffer, size_t start, size_t end);

// What ends the program after a checksum mismatch; std::exit by default.
// Tests install a hook that returns, and the reader then refuses the file.
using DataFileExitHook = void (*)(int exitCode);
void setDataFileExitHook(DataFileExitHook hook);
