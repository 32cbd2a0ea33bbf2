#pragma once
// Whether this build runs under AddressSanitizer, or ThreadSanitizer: GCC
// says so by a macro, clang by a feature test. KIT_ADDRESS_SANITIZER is 1
// or 0, for #if.

#if defined(__SANITIZE_ADDRESS__)
#define KIT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KIT_ADDRESS_SANITIZER
#define KIT_ADDRESS_SANITIZER 0
#endif

inline constexpr bool kKitAddressSanitizer = KIT_ADDRESS_SANITIZER != 0;

#if defined(__SANITIZE_THREAD__)
#define KIT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIT_THREAD_SANITIZER 1
#endif
#endif
#ifndef KIT_THREAD_SANITIZER
#define KIT_THREAD_SANITIZER 0
#endif

inline constexpr bool kKitThreadSanitizer = KIT_THREAD_SANITIZER != 0;
