#include "platform/opus_library.h"

#include "platform/shared_library.h"

namespace {

struct LoadedOpus {
  KitOpusLibrary functions;
  bool ready = false;
  std::string error;
};

}  // namespace

const KitOpusLibrary* kitOpusLibrary(std::string& error) {
  static const LoadedOpus loaded = [] {
    LoadedOpus l;
    void* handle = kitOpenSharedLibrary(KOVA_OPUSFILE_SONAME, l.error);
    if (handle == nullptr) return l;
    bool all = true;
#define KOVA_OPUS_BIND(name) \
  all = all && kitBindLibraryFunction(handle, #name, reinterpret_cast<void**>(&l.functions.name), l.error);
    KOVA_OPUS_FUNCTIONS(KOVA_OPUS_BIND)
#undef KOVA_OPUS_BIND
    l.ready = all;
    return l;
  }();
  if (!loaded.ready) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.functions;
}
