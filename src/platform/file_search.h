#pragma once
// Folder listing with the wildcards games were written against.
//
// Patterns follow the original platform's rules, not the shell's: letter
// case is ignored; "*" matches any run of characters; "?" matches one
// character, or none before a "." or the end of the name ("icon???.png"
// matches "icon1.png"); "*." matches names without an extension; "*.*"
// matches every name, also those without a dot. A listing of a folder other
// than the root starts with the entries "." and "..", as there.

#include <cstdint>
#include <string>
#include <string_view>

struct KitFileTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // local time
};

struct KitFindData {
  std::string name;  // UTF-8, the name as stored on disk
  bool isFolder = false;
  int64_t size = 0;
  KitFileTime creationTime;  // the birth time where the file system keeps one,
  KitFileTime lastWriteTime;  // otherwise the last write time
};

// Whether a file name matches a pattern (rules above).
bool kitMatchWildcard(std::string_view pattern, std::string_view name);

// Starts a search for "folder/pattern" (any letter case and separators; the
// folder relative to the kit's current directory). Fills `info` with the
// first match and returns a search handle, or -1 when nothing matches.
int32_t kitPlatformFindFirst(const std::string& pathPattern, KitFindData& info);
// The next match: 0, or -1 at the end (or for an invalid search).
int kitPlatformFindNext(int32_t search, KitFindData& info);
// Ends a search: 0, or -1 when it is not a live search.
int kitPlatformFindClose(int32_t search);
