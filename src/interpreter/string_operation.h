#pragma once
// The string operation (command 122).

#include <cstddef>

struct EventInterpreter;

// The longest text a string operation makes (64 MiB). A longer result, as
// from a text doubled on every pass of a loop, is reported and ends the
// script instead of taking every byte of memory.
inline constexpr size_t kMaxTextBytes = size_t{64} << 20;

// False only while another text entry is open for a typed source (the
// command runs again next frame); true otherwise.
bool cmdString(EventInterpreter& interpreter);
