/*
 * Loads the download library once through a function-local static, binding each listed function
 * and running its global initialisation, so later calls share that one result or error.
 */
#include "platform/curl_library.h"

#include "platform/shared_library.h"

const KitCurlLibrary* kitCurlLibrary(std::string& error) {
  static const LoadedLibrary<KitCurlLibrary> loaded =
      kitLoadLibrary<KitCurlLibrary>(KOVA_CURL_SONAME, [](void* handle, KitCurlLibrary& functions, std::string& why) {
        bool all = true;
        KOVA_CURL_FUNCTIONS(KIT_BIND_FUNCTION)
        // Before any handle is made; inside the one-time set-up, so once.
        if (all && functions.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
          why = "the download library could not be initialised";
          all = false;
        }
        return all;
      });
  return loaded.get(error);
}
