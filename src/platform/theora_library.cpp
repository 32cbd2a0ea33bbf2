/*
 * Loads the Theora decoder library on the first call and binds each function listed in
 * KOVA_THEORA_FUNCTIONS; later calls return that same stored result.
 */
#include "platform/theora_library.h"

#include "platform/shared_library.h"

const KitTheoraLibrary* kitTheoraLibrary(std::string& error) {
  static const LoadedLibrary<KitTheoraLibrary> loaded =
      kitLoadLibrary<KitTheoraLibrary>(KOVA_THEORADEC_SONAME, [](void* handle, KitTheoraLibrary& functions, std::string& why) {
        bool all = true;
        KOVA_THEORA_FUNCTIONS(KIT_BIND_FUNCTION)
        return all;
      });
  return loaded.get(error);
}
