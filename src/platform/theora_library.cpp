#include "platform/theora_library.h"

#include "platform/shared_library.h"

namespace {

struct LoadedTheora {
  KitTheoraLibrary functions;
  bool ready = false;
  std::string error;
};

}  // namespace

const KitTheoraLibrary* kitTheoraLibrary(std::string& error) {
  static const LoadedTheora loaded = [] {
    LoadedTheora l;
    void* handle = kitOpenSharedLibrary(KOVA_THEORADEC_SONAME, l.error);
    if (handle == nullptr) return l;
    bool all = true;
#define KOVA_THEORA_BIND(name) \
  all = all && kitBindLibraryFunction(handle, #name, reinterpret_cast<void**>(&l.functions.name), l.error);
    KOVA_THEORA_FUNCTIONS(KOVA_THEORA_BIND)
#undef KOVA_THEORA_BIND
    l.ready = all;
    return l;
  }();
  if (!loaded.ready) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.functions;
}
