/*
 * Lists a folder's entries that match a wildcard pattern, in the manner of the original platform's
 * find-first and find-next calls, and hands them out through a handle. kitPlatformFindFirst
 * resolves the folder through the path resolver, waits for queued writes into it, reads every name
 * at once and sorts them. It keeps the names whose folded form matches the tokenised pattern and
 * describes each one with statx. The Search object then serves the kept entries one at a time to
 * kitPlatformFindNext until kitPlatformFindClose releases the handle. Patterns and names are both
 * folded before matching, so letter case never decides a match.
 */
#include "platform/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/file_paths.h"
#include "platform/handles.h"
#include "platform/queued_writes.h"

namespace {

// The original platform turns a pattern into these before matching: "?"
// always becomes a question mark that may match nothing before a dot or the
// end; "*" before a "." may not swallow the name's last dot; a "." before a
// wildcard or at the end may also match the end of the name.
enum class Token : char32_t {
  // The token values lie above every Unicode code point, so no folded character can be mistaken
  // for a token.
  Star = 0x200000,
  DosStar,
  DosQuestion,
  DosDot,
};

std::u32string tokenise(std::string_view pattern) {
  // Without this, "*.*" would tokenise to DosStar, DosDot, Star, which already matches dotless
  // names; mapping it to "*" gives the same matches through a simpler token list.
  if (pattern == "*.*") pattern = "*";
  std::u32string folded = kitFoldedName(pattern);
  std::u32string tokens;
  for (size_t i = 0; i < folded.size(); ++i) {
    char32_t c = folded[i];
    char32_t next = i + 1 < folded.size() ? folded[i + 1] : 0;
    if (c == U'?') {
      tokens.push_back(static_cast<char32_t>(Token::DosQuestion));
    } else if (c == U'*') {
      tokens.push_back(static_cast<char32_t>(next == U'.' ? Token::DosStar : Token::Star));
    } else if (c == U'.' && (next == U'?' || next == U'*' || next == 0)) {
      tokens.push_back(static_cast<char32_t>(Token::DosDot));
    } else {
      tokens.push_back(c);
    }
  }
  return tokens;
}

// Fills the table from the end backwards, so each cell reads only cells already filled. For tokens
// 'A', DosDot, Star and the name "A", at(1,1) is DosDot at the end, which takes at(2,1); that is
// Star at the end, which takes at(3,1), the seed.
bool matchTokens(const std::u32string& tokens, const std::u32string& name) {
  const size_t t = tokens.size(), n = name.size();
  size_t lastDot = name.rfind(U'.');
  // matches[i * (n + 1) + j]: tokens from i match the name from j.
  std::vector<char> matches((t + 1) * (n + 1), 0);
  auto at = [&](size_t i, size_t j) -> char& { return matches[i * (n + 1) + j]; };
  at(t, n) = 1;
  for (size_t i = t; i-- > 0;) {
    for (size_t j = n + 1; j-- > 0;) {
      bool end = j == n;
      bool dot = !end && name[j] == U'.';
      bool result;
      switch (static_cast<Token>(tokens[i])) {
        case Token::Star: result = at(i + 1, j) || (!end && at(i, j + 1)); break;
        // For "*.TXT" against "A.B.TXT", DosStar may consume "A.B" but not the dot at index 3, so
        // the literal '.' token must meet that last dot.
        case Token::DosStar: result = at(i + 1, j) || (!end && j != lastDot && at(i, j + 1)); break;
        // Before a dot or at the end, the question mark consumes nothing and leaves the dot for
        // the next token.
        case Token::DosQuestion: result = (end || dot) ? at(i + 1, j) : at(i + 1, j + 1); break;
        case Token::DosDot: result = end ? at(i + 1, j) : (dot && at(i + 1, j + 1)); break;
        default: result = !end && name[j] == tokens[i] && at(i + 1, j + 1); break;
      }
      at(i, j) = result;
    }
  }
  return at(0, 0);
}

KitFileTime localTime(int64_t seconds) {
  time_t value = static_cast<time_t>(seconds);
  struct tm parts {};
  // When conversion fails, an all-zero time is returned.
  if (!::localtime_r(&value, &parts)) return {};
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour, parts.tm_min, parts.tm_sec};
}

void describe(const std::string& path, KitFindData& data) {
  struct statx info {};
  unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  // A dangling link is still listed, described as the link itself.
  if (::statx(AT_FDCWD, path.c_str(), 0, mask, &info) != 0 &&
      ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &info) != 0) {
    return;
  }
  data.isFolder = S_ISDIR(info.stx_mode);
  data.size = data.isFolder ? 0 : static_cast<int64_t>(info.stx_size);
  data.lastWriteTime = localTime(info.stx_mtime.tv_sec);
  // Falls back to the write time when the file system gives no birth time.
  data.creationTime = (info.stx_mask & STATX_BTIME) ? localTime(info.stx_btime.tv_sec)
                                                     : data.lastWriteTime;
}

// Holds every match collected by kitPlatformFindFirst; `next` is the index of the entry the next
// FindNext call returns.
struct Search : KitObject {
  std::vector<KitFindData> matches;
  size_t next = 0;
};

KitHandleType searchType() {
  static const KitHandleType type = kitInitHandleType("FileSearch");
  return type;
}

// "." and ".." first, then the names in the order of their folded form, so
// a listing is the same on every file system.
bool listedBefore(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  std::u32string fa = kitFoldedName(a), fb = kitFoldedName(b);
  // Names that fold alike are ordered by their raw bytes, so the sort order does not depend on the
  // file system.
  return fa != fb ? fa < fb : a < b;
}

}  // namespace

bool kitMatchWildcard(std::string_view pattern, std::string_view name) {
  return matchTokens(tokenise(pattern), kitFoldedName(name));
}

int32_t kitPlatformFindFirst(const std::string& pathPattern, KitFindData& info) {
  std::string normal = kitNormalisePath(pathPattern);
  size_t slash = normal.rfind('/');
  std::string folderPart = slash == std::string::npos ? "" : normal.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? normal : normal.substr(slash + 1);
  // A path ending in a separator leaves no pattern to match, so the search fails.
  if (pattern.empty()) return -1;

  // An empty folder part resolves against the kit's current directory.
  std::string folder = kitResolvePath(folderPart);
  if (folder.back() != '/') folder += '/';
  // Waits for queued writes so that files still waiting to be written already appear in the
  // listing.
  kitAwaitQueuedWritesIn(folder);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return -1;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    // The root folder has no parent, so its ".." entry is left out.
    if (name == ".." && folder == "/") continue;
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), listedBefore);

  std::u32string tokens = tokenise(pattern);
  auto search = std::make_unique<Search>();
  for (std::string& name : names) {
    if (!matchTokens(tokens, kitFoldedName(name))) continue;
    KitFindData data;
    describe(folder + name, data);
    data.name = std::move(name);
    search->matches.push_back(std::move(data));
  }
  // When nothing matches, no handle is made and the result is the same -1 as a failure.
  if (search->matches.empty()) return -1;
  info = search->matches[0];
  search->next = 1;
  return kitNewHandle(searchType(), std::move(search));
}

int kitPlatformFindNext(int32_t search, KitFindData& info) {
  Search* s = kitHandleAs<Search>(search, searchType());
  // Returns -1 both for a handle that is not a search and for one whose matches have all been
  // returned.
  if (!s || s->next >= s->matches.size()) return -1;
  info = s->matches[s->next++];
  return 0;
}

int kitPlatformFindClose(int32_t search) {
  // Refuses to release handles of any other type.
  if (kitHandleTypeOf(search) != searchType()) return -1;
  return kitReleaseHandle(search);
}
