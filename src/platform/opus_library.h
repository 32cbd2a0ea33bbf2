#pragma once
// The Opus sound decoder, opened at the first Opus sound rather than at
// start: most games have none, and every start paid for loading it.

#include <opus/opusfile.h>

#include <string>

#define KOVA_OPUS_FUNCTIONS(OPUS_FUNCTION)                                                   \
  OPUS_FUNCTION(op_open_memory) OPUS_FUNCTION(op_free) OPUS_FUNCTION(op_pcm_total)           \
  OPUS_FUNCTION(op_tags) OPUS_FUNCTION(op_read_float_stereo) OPUS_FUNCTION(op_pcm_seek)

struct KitOpusLibrary {
#define KOVA_OPUS_POINTER(name) decltype(&::name) name = nullptr;
  KOVA_OPUS_FUNCTIONS(KOVA_OPUS_POINTER)
#undef KOVA_OPUS_POINTER
};

// The decoder's functions, loaded by the first call (from any thread;
// later calls wait for it and share the result). Null when the library
// cannot be loaded, with the reason in `error`.
const KitOpusLibrary* kitOpusLibrary(std::string& error);
