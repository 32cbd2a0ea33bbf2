#pragma once
// Options that GCC and clang each spell their own way, for the few places
// that need them; either compiler builds the code without a warning.

// Code whose floating-point results must match a plain form operation for
// operation goes between these two: the compiler may not fuse a multiply
// and an add there, which would round once where the plain form rounds
// twice.
#if defined(__clang__)
#define KIT_SEPARATE_ROUNDING_BEGIN _Pragma("float_control(push)") _Pragma("clang fp contract(off)")
#define KIT_SEPARATE_ROUNDING_END _Pragma("float_control(pop)")
#else
#define KIT_SEPARATE_ROUNDING_BEGIN _Pragma("GCC push_options") _Pragma("GCC optimize(\"fp-contract=off\")")
#define KIT_SEPARATE_ROUNDING_END _Pragma("GCC pop_options")
#endif

// A function whose loops GCC at its usual level leaves unvectorised; clang
// vectorises them at its own.
#if defined(__clang__)
#define KIT_VECTORIZE
#else
#define KIT_VECTORIZE __attribute__((optimize("tree-vectorize")))
#endif
