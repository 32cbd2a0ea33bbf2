#pragma once
// The movie decoder, opened at the first movie rather than at start: the
// system's build of it brings a drawing library and the X11 libraries
// with it, which only games that play movies need.

#include <theora/theoradec.h>

#include <string>

#define KOVA_THEORA_FUNCTIONS(THEORA_FUNCTION)                                                             \
  THEORA_FUNCTION(th_info_init) THEORA_FUNCTION(th_info_clear) THEORA_FUNCTION(th_comment_init)           \
  THEORA_FUNCTION(th_comment_clear) THEORA_FUNCTION(th_decode_headerin) THEORA_FUNCTION(th_decode_alloc)  \
  THEORA_FUNCTION(th_decode_free) THEORA_FUNCTION(th_setup_free) THEORA_FUNCTION(th_decode_packetin)      \
  THEORA_FUNCTION(th_decode_ycbcr_out) THEORA_FUNCTION(th_granule_frame) THEORA_FUNCTION(th_packet_iskeyframe)

struct KitTheoraLibrary {
#define KOVA_THEORA_POINTER(name) decltype(&::name) name = nullptr;
  KOVA_THEORA_FUNCTIONS(KOVA_THEORA_POINTER)
#undef KOVA_THEORA_POINTER
};

// The decoder's functions, loaded by the first call (from any thread;
// later calls wait for it and share the result). Null when the library
// cannot be loaded, with the reason in `error`.
const KitTheoraLibrary* kitTheoraLibrary(std::string& error);
