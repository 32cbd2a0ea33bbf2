#pragma once
// Starting a transfer on the main thread: the request checked, the file
// names worked out, the destination folders made, frequent requests slowed
// down, and the worker started.

#include <array>
#include <cstdint>
#include <string>

// False when a transfer is already running (nothing changed); true in every
// other case, also when the request was refused with or without a report.
bool startDownload(const std::string& url, const std::string& destination, bool stringMode, int32_t stringVariable,
                   int32_t* waitFlag, bool postMode, const std::string& postText, bool convertText);

// The URL starts with "http(s)://localhost" followed by ":" or "/", judged
// from the host the URL names.
bool isLocalhostUrl(const std::string& url);

// The file name a URL (query already cut) gives: "index.htm" for a URL of
// at most one byte or one ending in "/"; empty when there is no usable name
// (no "/" after the first byte, ".", "..", control bytes, "\", or longer than
// 2559 bytes).
std::string urlFileNameOf(const std::string& cutUrl);

// Puts `now` in front of the recent starts (the oldest drops out) and
// returns the milliseconds to wait for the starts within the last 30
// seconds.
int32_t recordStartAndWaitMs(std::array<int32_t, 7>& recentStarts, int32_t now);
