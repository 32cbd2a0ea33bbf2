#pragma once
// The host a URL names, as the transfer will parse it.

#include <string>

// The host name of `url`, lower-cased by the parser's rules; empty when the
// URL cannot be parsed or names no host.
std::string urlHostName(const std::string& url);
