#pragma once
// The download library, opened at the first download rather than at start:
// it brings some twenty libraries of its own (TLS, Kerberos, LDAP, ...)
// that only games which download need.

#include <curl/curl.h>

#include <string>

#define KOVA_CURL_FUNCTIONS(CURL_FUNCTION)                                                          \
  CURL_FUNCTION(curl_global_init) CURL_FUNCTION(curl_easy_init) CURL_FUNCTION(curl_easy_cleanup)    \
  CURL_FUNCTION(curl_easy_setopt) CURL_FUNCTION(curl_easy_perform) CURL_FUNCTION(curl_easy_getinfo) \
  CURL_FUNCTION(curl_slist_append) CURL_FUNCTION(curl_slist_free_all) CURL_FUNCTION(curl_url)       \
  CURL_FUNCTION(curl_url_cleanup) CURL_FUNCTION(curl_url_set) CURL_FUNCTION(curl_url_get)           \
  CURL_FUNCTION(curl_free)

struct KitCurlLibrary {
#define KOVA_CURL_POINTER(name) decltype(&::name) name = nullptr;
  KOVA_CURL_FUNCTIONS(KOVA_CURL_POINTER)
#undef KOVA_CURL_POINTER
};

// The library's functions, loaded and globally initialised by the first
// call (from any thread; later calls wait for it and share the result).
// Null when the library cannot be loaded, with the reason in `error`.
const KitCurlLibrary* kitCurlLibrary(std::string& error);
