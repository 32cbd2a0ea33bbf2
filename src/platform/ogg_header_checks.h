#pragma once
// The system's Vorbis decoder divides by values of the setup header that a
// damaged file can make zero: a codebook's dimension, which it takes as
// read, and the codebooks it leaves half made when it fails to set itself
// up (its file reader keeps them and decodes with them on a second try).
// The system's Opus file reader keeps the tags of a chained link when it
// gives up on that link after reading them: a link that ends before its
// sound, or whose first sound page it cannot count from. No encoder writes
// such streams; these checks refuse them before they reach the readers.

#include <cstddef>
#include <cstdint>

// The setup header packet (type 5): false when one of its codebooks has
// dimension 0. Anything else, damage included, is left to the decoder.
bool vorbisSetupIsDecodable(const uint8_t* packet, size_t size);

// An Ogg file for the Vorbis decoder: true when it holds a Vorbis stream,
// every stream in it (chained links included) is Vorbis, and each has whole
// headers that the decoder reads and sets itself up for, with no codebook
// without dimension. Files the decoder would refuse are refused here first,
// as its file reader keeps a little memory of every file it refuses (a
// link of another codec is one of them); so is a file that starts more
// streams at once than a real file does.
bool oggVorbisSetupsAreDecodable(const uint8_t* bytes, size_t size);

// An Ogg file for the Opus reader: false when one of its Opus streams ends
// before its first sound packet (a stream start ends it, a second start of
// the same stream included), when the first page that completes a sound
// packet does not give a position the reader can count back from, or when
// the file starts more streams at once than a real file does.
bool oggOpusLinksHoldSound(const uint8_t* bytes, size_t size);
