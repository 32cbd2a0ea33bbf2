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
