#pragma once
// A run that ends because the system gave no thread the player cannot do
// without (the sound mixer): a limit on threads, not memory running out,
// and said so.

#include <string>

std::string threadLimitMessage();
// Prints the message and adds it to the error log; never throws.
void logThreadLimit() noexcept;
