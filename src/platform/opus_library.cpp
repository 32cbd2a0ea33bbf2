/*
 * Opens the Opus file library once, in a function-local static initialised only on the first call,
 * and gives every caller that same result.
 */
#include "platform/opus_library.h"

#include "platform/shared_library.h"

const KitOpusLibrary* kitOpusLibrary(std::string& error) {
  static const LoadedLibrary<KitOpusLibrary> loaded =
      kitLoadLibrary<KitOpusLibrary>(KOVA_OPUSFILE_SONAME, [](void* handle, KitOpusLibrary& functions, std::string& why) {
        bool all = true;
        KOVA_OPUS_FUNCTIONS(KIT_BIND_FUNCTION)
        return all;
      });
  return loaded.get(error);
}
