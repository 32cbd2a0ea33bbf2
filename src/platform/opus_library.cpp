#include "platform/opus_library.h"

#include "platform/shared_library.h"

const KitOpusLibrary* kitOpusLibrary(std::string& error) {
  static const LoadedLibrary<KitOpusLibrary> loaded =
      kitLoadLibrary<KitOpusLibrary>(KOVA_OPUSFILE_SONAME, [](void* handle, KitOpusLibrary& functions, std::string& why) {
        bool all = true;
#define KOVA_OPUS_BIND(name) \
  all = all && kitBindLibraryFunction(handle, #name, reinterpret_cast<void**>(&functions.name), why);
        KOVA_OPUS_FUNCTIONS(KOVA_OPUS_BIND)
#undef KOVA_OPUS_BIND
        return all;
      });
  return loaded.get(error);
}
