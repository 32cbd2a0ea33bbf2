#include "platform/theora_library.h"

#include "platform/shared_library.h"

const KitTheoraLibrary* kitTheoraLibrary(std::string& error) {
  static const LoadedLibrary<KitTheoraLibrary> loaded =
      kitLoadLibrary<KitTheoraLibrary>(KOVA_THEORADEC_SONAME, [](void* handle, KitTheoraLibrary& functions, std::string& why) {
        bool all = true;
#define KOVA_THEORA_BIND(name) \
  all = all && kitBindLibraryFunction(handle, #name, reinterpret_cast<void**>(&functions.name), why);
        KOVA_THEORA_FUNCTIONS(KOVA_THEORA_BIND)
#undef KOVA_THEORA_BIND
        return all;
      });
  return loaded.get(error);
}
