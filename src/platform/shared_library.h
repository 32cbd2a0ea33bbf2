#pragma once
// Libraries only some games need (the synthesizer, the download library)
// are opened at their first use rather than by the program loader: each
// brings tens of libraries of its own, and loading and starting them all
// cost every start a good share of its time.

#include <string>

// The library's handle, opened once for the whole program (later calls
// return the same handle, from any thread); null when it cannot be opened,
// with the reason in `error`. `soname` is the versioned file name the
// program was built against.
void* kitOpenSharedLibrary(const char* soname, std::string& error);

// Whether a load failed for want of memory, by the reason
// kitOpenSharedLibrary gave: the program loader says so in words ("failed
// to map segment from shared object" when the address space has no room
// for one of the library's parts, "cannot allocate memory" elsewhere),
// without a code of its own. A library refused for want of room for its
// thread-local block ("in static TLS block") found no lack of memory.
bool kitLibraryLoadRanOutOfMemory(const std::string& error);

// The address of `symbol` in the library or in the libraries it brought
// in; null when there is none.
void* kitSharedLibrarySymbol(void* library, const char* symbol);

// Fills each function pointer of a table from the library, by the names
// the list gives; false (with `error` naming the first missing one) when
// any is missing.
bool kitBindLibraryFunction(void* library, const char* name, void** target, std::string& error);

// Inside a bind function of kitLoadLibrary, whose parameters are named
// handle, functions and why, with a flag `all`: binds the member `name` to
// the library's function of that name. Meant for the libraries' X-macro
// lists of functions.
#define KIT_BIND_FUNCTION(name) \
  all = all && kitBindLibraryFunction(handle, #name, reinterpret_cast<void**>(&functions.name), why);

// A library's table of functions, bound once for the whole program.
template <typename Functions>
struct LoadedLibrary {
  Functions functions{};
  void* handle = nullptr;  // for symbols looked up by name later
  bool ready = false;
  std::string error;

  // The table, or null with the reason in `why`.
  const Functions* get(std::string& why) const {
    if (ready) return &functions;
    why = error;
    return nullptr;
  }
};

// Opens `soname` and lets `bind(handle, functions, error)` fill the table;
// `bind` answers whether the library is ready to use.
template <typename Functions, typename Bind>
LoadedLibrary<Functions> kitLoadLibrary(const char* soname, Bind bind) {
  LoadedLibrary<Functions> loaded;
  loaded.handle = kitOpenSharedLibrary(soname, loaded.error);
  if (loaded.handle) loaded.ready = bind(loaded.handle, loaded.functions, loaded.error);
  return loaded;
}
