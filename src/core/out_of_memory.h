#pragma once
// Memory that runs out while the game runs ends it in order: the report
// says so, the error log keeps it and the process ends with its own status
// (exit_status.h), never through std::terminate.

#include <string>

// The translated report text.
std::string outOfMemoryMessage();

// For memory that ran out where no report can be shown any more (the run
// is unwinding to its end): the message goes to the error log and to
// standard error. Allocates nothing large; never throws.
void logOutOfMemory() noexcept;
// The same for any message that ends the run: `message` gives the text;
// should even that not fit, `shortText` goes to standard error alone.
void logRunEndMessage(std::string (*message)(), const char* shortText) noexcept;

// Room kept from the start for the ordered end after memory ran out: the
// first allocation that fails lets it go (and still fails), so the report,
// the destructors on the way out and the shutdown find room where the game
// left none. It holds address space only, no memory: an address-space limit
// is what makes allocations fail while memory is left.
//
// Takes the room when it is not held (again, after an allocation that
// failed let it go and the game went on); installs the allocation-failure
// handler once. Main thread.
void holdOutOfMemoryReserve() noexcept;
// Lets the room go: for an end after memory ran out in a way that did not
// pass through a failing allocation (a thread that could not start).
void releaseOutOfMemoryReserve() noexcept;
bool outOfMemoryReserveHeld() noexcept;
