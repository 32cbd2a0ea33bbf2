#pragma once
// The download library, opened at the first download rather than at start:
// it brings some twenty libraries of its own (TLS, Kerberos, LDAP, ...)
// that only games which download need.

#include <curl/curl.h>

#include <string>

#define KOVA_CURL_FUNCTIONS(X)                                                                                 \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_perform)          \
  X(curl_easy_getinfo) X(curl_slist_append) X(curl_slist_free_all) X(curl_url) X(curl_url_cleanup) X(curl_url_set) \
  X(curl_url_get) X(curl_free)

struct KitCurlLibrary {
#define KOVA_CURL_POINTER(name) decltype(&::name) name = nullptr;
  KOVA_CURL_FUNCTIONS(KOVA_CURL_POINTER)
#undef KOVA_CURL_POINTER
};

// The library's functions, loaded and globally initialised by the first
// call (from any thread; later calls wait for it and share the result).
// Null when the library cannot be loaded, with the reason in `error`.
const KitCurlLibrary* kitCurlLibrary(std::string& error);
