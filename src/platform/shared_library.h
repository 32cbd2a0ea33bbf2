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

// The address of `symbol` in the library or in the libraries it brought
// in; null when there is none.
void* kitSharedLibrarySymbol(void* library, const char* symbol);

// Fills each function pointer of a table from the library, by the names
// the list gives; false (with `error` naming the first missing one) when
// any is missing. Used through KOVA_BIND_LIBRARY_FUNCTIONS.
bool kitBindLibraryFunction(void* library, const char* name, void** target, std::string& error);
