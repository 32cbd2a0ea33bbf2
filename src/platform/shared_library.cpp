#include "platform/shared_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace {

struct OpenedLibrary {
  void* handle = nullptr;
  std::string error;
};

std::mutex openedLibrariesMutex;
// Never closed: functions and objects of these libraries stay in use until
// the program ends, and closing would run their finalisers under live code.
std::map<std::string, OpenedLibrary> openedLibraries;

}  // namespace

void* kitOpenSharedLibrary(const char* soname, std::string& error) {
  std::lock_guard lock(openedLibrariesMutex);
  auto [it, added] = openedLibraries.try_emplace(soname);
  if (added) {
    // RTLD_LOCAL: the library's names stay its own, as they were when it
    // was linked in, and cannot clash with a later one's.
    it->second.handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (it->second.handle == nullptr) {
      const char* reason = dlerror();
      it->second.error = std::string("the library ") + soname + " could not be loaded" +
                         (reason ? std::string(": ") + reason : std::string());
    }
  }
  if (it->second.handle == nullptr) error = it->second.error;
  return it->second.handle;
}

bool kitLibraryLoadRanOutOfMemory(const std::string& error) {
  std::string lower = error;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // "cannot allocate memory in static TLS block": the room the loader keeps
  // for thread-local blocks is fixed at the start and full, whatever memory
  // is free.
  if (lower.find("static tls") != std::string::npos) return false;
  for (const char* said : {"failed to map segment", "cannot allocate memory", "out of memory"})
    if (lower.find(said) != std::string::npos) return true;
  return false;
}

void* kitSharedLibrarySymbol(void* library, const char* symbol) {
  return library ? dlsym(library, symbol) : nullptr;
}

bool kitBindLibraryFunction(void* library, const char* name, void** target, std::string& error) {
  *target = kitSharedLibrarySymbol(library, name);
  if (*target == nullptr) {
    error = std::string("the library has no function ") + name;
    return false;
  }
  return true;
}
