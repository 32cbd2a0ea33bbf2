#include "platform/curl_library.h"

#include "platform/shared_library.h"

namespace {

struct LoadedCurl {
  KitCurlLibrary functions;
  bool ready = false;
  std::string error;
};

}  // namespace

const KitCurlLibrary* kitCurlLibrary(std::string& error) {
  static const LoadedCurl loaded = [] {
    LoadedCurl l;
    void* handle = kitOpenSharedLibrary(KOVA_CURL_SONAME, l.error);
    if (handle == nullptr) return l;
    bool all = true;
#define KOVA_CURL_BIND(name) \
  all = all && kitBindLibraryFunction(handle, #name, reinterpret_cast<void**>(&l.functions.name), l.error);
    KOVA_CURL_FUNCTIONS(KOVA_CURL_BIND)
#undef KOVA_CURL_BIND
    // Before any handle is made; inside the one-time set-up, so once.
    if (all && l.functions.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      l.error = "the download library could not be initialised";
      all = false;
    }
    l.ready = all;
    return l;
  }();
  if (!loaded.ready) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.functions;
}
