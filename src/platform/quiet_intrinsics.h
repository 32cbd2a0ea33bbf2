#pragma once
// The compiler's AVX-512 intrinsics leave the lanes they overwrite
// undefined on purpose, and its uninitialized warnings (GCC 12) take that
// for a fault. Code built on them goes between these two. Clang has no
// "maybe" group of its own.

#if defined(__clang__)
#define KIT_QUIET_INTRINSICS_BEGIN \
  _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wuninitialized\"")
#define KIT_QUIET_INTRINSICS_END _Pragma("clang diagnostic pop")
#else
#define KIT_QUIET_INTRINSICS_BEGIN                                                      \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wuninitialized\"") \
      _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define KIT_QUIET_INTRINSICS_END _Pragma("GCC diagnostic pop")
#endif
