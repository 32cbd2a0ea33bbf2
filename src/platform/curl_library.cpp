#include "platform/curl_library.h"

#include "platform/shared_library.h"

const KitCurlLibrary* kitCurlLibrary(std::string& error) {
  static const LoadedLibrary<KitCurlLibrary> loaded =
      kitLoadLibrary<KitCurlLibrary>(KOVA_CURL_SONAME, [](void* handle, KitCurlLibrary& functions, std::string& why) {
        bool all = true;
#define KOVA_CURL_BIND(name) \
  all = all && kitBindLibraryFunction(handle, #name, reinterpret_cast<void**>(&functions.name), why);
        KOVA_CURL_FUNCTIONS(KOVA_CURL_BIND)
#undef KOVA_CURL_BIND
        // Before any handle is made; inside the one-time set-up, so once.
        if (all && functions.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
          why = "the download library could not be initialised";
          all = false;
        }
        return all;
      });
  return loaded.get(error);
}
