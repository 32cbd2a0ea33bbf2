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

// An Ogg file for the Vorbis decoder: true when it holds a Vorbis stream
// and every Vorbis stream in it, chained links included, has headers that
// are whole, that the decoder reads and sets itself up for, and no
// codebook without dimension. Files the decoder would refuse are refused
// here first, as its file reader keeps a little memory of every file it
// refuses. Streams of other codecs are passed over; a file that starts
// more streams at once than a real file does is refused.
bool oggVorbisSetupsAreDecodable(const uint8_t* bytes, size_t size);
