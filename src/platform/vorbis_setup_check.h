#pragma once
// The system's Vorbis decoder divides by values of the setup header that a
// damaged file can make zero: a codebook's dimension, which it takes as
// read, and the codebooks it leaves half made when it fails to set itself
// up (its file reader keeps them and decodes with them on a second try).
// No encoder writes either; these checks refuse such streams before they
// reach the decoder.

#include <cstddef>
#include <cstdint>

// The setup header packet (type 5): false when one of its codebooks has
// dimension 0. Anything else, damage included, is left to the decoder.
bool vorbisSetupIsDecodable(const uint8_t* packet, size_t size);

// Every Vorbis stream of an Ogg file, chained links included: false when
// the setup header of one of them is not decodable, or the decoder reads
// its headers but cannot set itself up for them (its file reader would
// then decode with half-made codebooks), or the file starts more streams
// at once than a real file does.
bool oggVorbisSetupsAreDecodable(const uint8_t* bytes, size_t size);
