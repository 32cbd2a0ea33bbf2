#include "platform/file_paths.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/queued_writes.h"

namespace {

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// lstat: a name that exists, even as a dangling link, is taken as it is.
bool nameExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string_view> splitSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      if (i > start) segments.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return segments;
}

char32_t upperCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capital and small letters next to each other;
    // the pairs start on even code points except in 0x139-0x148, 0x179-0x17E.
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    bool isSmall = oddPairs ? (c % 2 == 0) : (c % 2 == 1);
    return isSmall ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

// Decodes UTF-8; a byte that does not start a valid sequence becomes a value
// above the Unicode range so it never equals a real character.
std::u32string decodeLoose(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    if (valid) {
      for (int k = 1; k <= extra; ++k) {
        unsigned char cont = static_cast<unsigned char>(text[i + k]);
        if ((cont & 0xC0) != 0x80) { valid = false; break; }
        c = (c << 6) | (cont & 0x3F);
      }
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (valid && extra > 0 && (c < kMinimum[extra] || c > 0x10FFFF)) valid = false;
    if (!valid) {
      out.push_back(0x110000 + b);
      ++i;
    } else {
      out.push_back(c);
      i += 1 + extra;
    }
  }
  return out;
}

// A folder's names by folded name, and the folder as it stood when read.
struct FolderListing {
  std::unordered_map<std::u32string, std::string> names;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  // The folder's time lay safely before the moment it was read, so any
  // later change is bound to move it: only then does an unchanged time prove
  // the listing whole. Names this program enters itself never make it so,
  // since another program's change in the same tick as ours leaves no trace.
  bool settled = false;
};

// Folder listings keyed by the folder's absolute path in real case.
struct PathCache {
  std::mutex lock;
  std::unordered_map<std::string, FolderListing> folders;
  uint64_t listingsRead = 0;
};

PathCache& pathCache() {
  static PathCache cache;
  return cache;
}

// Big enough for any game's folder tree; a bound keeps a long session from
// growing the cache without limit.
constexpr size_t kMaxCachedFolders = 512;

int64_t nanosecondsOf(const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// Set by tests that play a file system keeping coarser times than the
// one they run on; 0 otherwise.
std::atomic<int64_t> playedStampStep{0};

// The coarsest step a stamp may have been cut to, told from the stamp
// itself: whole seconds may be a two-second FAT stamp; otherwise the
// largest power of ten that divides the fraction (one in a thousand stamps
// of a nanosecond file system looks a microsecond one, which only waits a
// little longer).
int64_t ownStampStep(const timespec& stamp) {
  if (stamp.tv_nsec == 0) return 2'000'000'000;
  int64_t step = 1;
  for (long rest = stamp.tv_nsec; rest % 10 == 0; rest /= 10) step *= 10;
  return step;
}

// A played step coarser than the stamp's own is the one it is judged by;
// a finer one cannot make a coarse file system finer.
int64_t stampStep(const timespec& stamp) {
  return std::max(ownStampStep(stamp), playedStampStep.load(std::memory_order_relaxed));
}

// The clock the kernel stamps changes with: the coarse one, a tick behind
// the fine clock at times, so a moment read from the fine clock could lie
// after a change the kernel then stamps earlier.
timespec stampClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

void addListedName(FolderListing& listing, const std::string& name) {
  auto [it, inserted] = listing.names.emplace(kitFoldedName(name), name);
  // Names that differ only in case: the same one wins every time.
  if (!inserted && name < it->second) it->second = name;
}

bool sameFolderState(const FolderListing& listing, const struct stat& now) {
  const timespec modified = kitFileTimeAsKept(now.st_mtim);
  return listing.device == now.st_dev && listing.inode == now.st_ino &&
         listing.modified.tv_sec == modified.tv_sec && listing.modified.tv_nsec == modified.tv_nsec;
}

// `before` is the folder's state taken before the names are read, so a
// change while reading leaves the listing older than the folder, and the
// next lookup reads it again.
FolderListing readListing(const std::string& folder, const struct stat& before) {
  FolderListing listing;
  listing.device = before.st_dev;
  listing.inode = before.st_ino;
  listing.modified = kitFileTimeAsKept(before.st_mtim);
  // Taken before the names are read: whatever changes after it and is not
  // in the names gets a stamp no earlier than this moment.
  listing.settled = kitStampSafelyBefore(listing.modified, stampClockNow());
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return listing;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    addListedName(listing, name);
  }
  ::closedir(dir);
  return listing;
}

// A listing just read, kept for the next look-ups in its folder.
void keepListing(const std::string& folder, FolderListing&& listing) {
  PathCache& cache = pathCache();
  std::lock_guard guard(cache.lock);
  ++cache.listingsRead;
  if (cache.folders.size() >= kMaxCachedFolders) cache.folders.clear();
  cache.folders[folder] = std::move(listing);
}

// Each folder is read once and kept while its modification time stands
// still; the game's own writes enter their names into it. `known` is the
// folder's state when the caller has just taken it (a plain folder, not a
// link, so stat would tell the same).
std::optional<std::string> findFolded(const std::string& folder, std::string_view name,
                                      const struct stat* known = nullptr) {
  struct stat folderState;
  if (known) folderState = *known;
  else if (::stat(folder.c_str(), &folderState) != 0) return std::nullopt;
  if (!S_ISDIR(folderState.st_mode)) return std::nullopt;
  std::u32string folded = kitFoldedName(name);
  PathCache& cache = pathCache();
  {
    std::lock_guard guard(cache.lock);
    auto dir = cache.folders.find(folder);
    if (dir != cache.folders.end() && sameFolderState(dir->second, folderState)) {
      auto hit = dir->second.names.find(folded);
      if (dir->second.settled) {
        if (hit == dir->second.names.end()) return std::nullopt;
        return hit->second;
      }
      if (hit != dir->second.names.end() && nameExists(folder + hit->second)) return hit->second;
    }
  }
  // Not listed yet, changed since, or too recently changed to tell: the
  // folder is read once more.
  FolderListing listing = readListing(folder, folderState);
  std::optional<std::string> found;
  if (auto hit = listing.names.find(folded); hit != listing.names.end()) found = hit->second;
  keepListing(folder, std::move(listing));
  return found;
}

// Whether `probe` (existing, `probeState` its lstat) is reached from the
// folder `base` (ending in "/") through plain folders and names alone, no
// link among them. Then it lies inside whatever `base` names, wherever that
// is, and neither end needs resolving in full: realpath costs a readlink
// for every part of the path, the game folder's own parts included, and
// the game's files are opened many times a second. False only means the
// cheap proof does not apply.
bool plainEntriesBelow(const std::string& base, const std::string& probe, const struct stat& probeState) {
  if (probe.size() <= base.size() || probe.compare(0, base.size(), base) != 0) return false;
  if (S_ISLNK(probeState.st_mode)) return false;
  for (size_t slash = probe.find('/', base.size()); slash != std::string::npos; slash = probe.find('/', slash + 1)) {
    struct stat state;
    if (::lstat(probe.substr(0, slash).c_str(), &state) != 0 || !S_ISDIR(state.st_mode)) return false;
  }
  return true;
}

bool insideResolvedFolder(const std::string& base, std::string probe);

// Lexical "." and ".." removal, as the original platform treats its current
// folder; only used for the recorded current directory.
std::string collapseDots(const std::string& absolute) {
  std::vector<std::string_view> kept;
  for (std::string_view segment : splitSegments(absolute)) {
    if (segment == ".") continue;
    if (segment == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string out = "/";
  for (std::string_view segment : kept) {
    out += segment;
    out += '/';
  }
  return out;
}

std::string currentWorkingFolder() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return "";
  return withSlash(buffer);
}

struct CurrentDirectory {
  std::mutex lock;
  std::string folder;
};

CurrentDirectory& currentDirectory() {
  static CurrentDirectory current{{}, [] {
    std::string start = kitWorkingFolderAtStart();
    return start.empty() ? std::string("/") : start;
  }()};
  return current;
}

// Taken while static objects are constructed, before anything could run.
[[maybe_unused]] const bool gWorkingFolderTaken = !kitWorkingFolderAtStart().empty();

}  // namespace

std::string kitNormalisePath(std::string_view path) {
  std::string out;
  if (path.empty()) return out;
  bool absolute = path.front() == '/' || path.front() == '\\';
  bool trailing = path.back() == '/' || path.back() == '\\';
  if (absolute) out += '/';
  bool first = true;
  for (std::string_view segment : splitSegments(path)) {
    if (segment == ".") continue;
    if (!first) out += '/';
    out += segment;
    first = false;
  }
  if (trailing && !out.empty() && out.back() != '/') out += '/';
  return out;
}

std::u32string kitFoldedName(std::string_view utf8Name) {
  std::u32string folded = decodeLoose(utf8Name);
  for (char32_t& c : folded) c = upperCodePoint(c);
  return folded;
}

std::string kitResolvePath(const std::string& path) {
  std::string normal = kitNormalisePath(path);
  std::string full = (!normal.empty() && normal.front() == '/') ? normal
                                                                 : kitGetCurrentDirectory() + normal;
  if (nameExists(full)) return full;

  bool trailing = full.size() > 1 && full.back() == '/';
  // Most misses are a file not made yet, or named in another case, in a
  // folder that exists as named: every folder above it then exists as named
  // too, so only the last name needs matching.
  const size_t lastSlash = full.find_last_of('/', full.size() - (trailing ? 2 : 1));
  struct stat parent;
  if (lastSlash != std::string::npos && lastSlash > 0 && ::lstat(full.substr(0, lastSlash).c_str(), &parent) == 0) {
    std::string result = full.substr(0, lastSlash + 1);
    const std::string_view last =
        std::string_view(full).substr(lastSlash + 1, full.size() - lastSlash - 1 - (trailing ? 1 : 0));
    std::optional<std::string> real = findFolded(result, last, S_ISDIR(parent.st_mode) ? &parent : nullptr);
    if (real) {
      result += *real;
    } else {
      result += last;
    }
    if (trailing) result += '/';
    return result;
  }
  std::vector<std::string_view> segments = splitSegments(full);
  std::string result = "/";
  for (size_t i = 0; i < segments.size(); ++i) {
    std::string candidate = result;
    candidate += segments[i];
    if (!nameExists(candidate)) {
      std::optional<std::string> real = findFolded(result, segments[i]);
      if (!real) {
        // Nothing matches from here on: the rest is kept as given.
        for (size_t j = i; j < segments.size(); ++j) {
          result += segments[j];
          if (j + 1 < segments.size()) result += '/';
        }
        break;
      }
      candidate = result + *real;
    }
    result = std::move(candidate);
    if (i + 1 < segments.size()) result += '/';
  }
  if (trailing && result.back() != '/') result += '/';
  return result;
}

bool kitResolveFolder(const std::string& path, std::string& resolved) {
  std::string normal = kitNormalisePath(path);
  std::string full = (!normal.empty() && normal.front() == '/') ? normal : kitGetCurrentDirectory() + normal;
  // What stat finds, lstat finds too, so the resolver would keep the path.
  struct stat state;
  if (::stat(full.c_str(), &state) == 0) {
    resolved = std::move(full);
    return S_ISDIR(state.st_mode);
  }
  resolved = kitResolvePath(path);
  return ::stat(resolved.c_str(), &state) == 0 && S_ISDIR(state.st_mode);
}

namespace {
std::atomic<uint64_t> fileChanges{0};
}  // namespace

void kitNoteFileChange() { fileChanges.fetch_add(1, std::memory_order_acq_rel); }
uint64_t kitFileChanges() { return fileChanges.load(std::memory_order_acquire); }

void kitForgetPathCache() {
  kitNoteFileChange();
  PathCache& cache = pathCache();
  std::lock_guard guard(cache.lock);
  cache.folders.clear();
}

uint64_t kitFolderListingsRead() {
  PathCache& cache = pathCache();
  std::lock_guard guard(cache.lock);
  return cache.listingsRead;
}

void kitForgetFolderListing(const std::string& absoluteFolder) {
  kitNoteFileChange();
  PathCache& cache = pathCache();
  std::lock_guard guard(cache.lock);
  cache.folders.erase(withSlash(absoluteFolder));
}

void kitNoteOwnFolderEntry(const std::string& absoluteFolder, const std::string& name,
                           const std::string& goneName) {
  kitNoteFileChange();
  const std::string folder = withSlash(absoluteFolder);
  struct stat after;
  const bool known = ::stat(folder.c_str(), &after) == 0 && S_ISDIR(after.st_mode);
  PathCache& cache = pathCache();
  std::lock_guard guard(cache.lock);
  auto dir = cache.folders.find(folder);
  if (dir == cache.folders.end()) return;
  FolderListing& listing = dir->second;
  if (!known || name.empty() || listing.device != after.st_dev || listing.inode != after.st_ino) {
    cache.folders.erase(dir);
    return;
  }
  const bool listed = listing.names.count(kitFoldedName(name)) != 0;
  // A whole listing whose folder kept its time is whole still: nothing
  // changed the folder, our write only reopened a file it held.
  if (listed && goneName.empty() && sameFolderState(listing, after)) return;
  addListedName(listing, name);
  if (!goneName.empty()) {
    auto gone = listing.names.find(kitFoldedName(goneName));
    if (gone != listing.names.end() && gone->second == goneName) listing.names.erase(gone);
  }
  // Kept for the names it holds, which are checked on the disk before
  // use; a name it lacks sends the next lookup to the folder.
  listing.modified = kitFileTimeAsKept(after.st_mtim);
  listing.settled = false;
}

bool kitStampSafelyBefore(const timespec& stamp, const timespec& moment) {
  return nanosecondsOf(stamp) + stampStep(stamp) < nanosecondsOf(moment);
}

void kitPlayFileTimeStep(int64_t stepNs) { playedStampStep.store(stepNs > 0 ? stepNs : 0); }

timespec kitFileTimeAsKept(const timespec& time) {
  const int64_t step = playedStampStep.load(std::memory_order_relaxed);
  if (step <= 0 || ownStampStep(time) >= step) return time;
  const int64_t ns = nanosecondsOf(time);
  int64_t cut = ns - ns % step;
  if (ns % step < 0) cut -= step;
  return kitTimeOfNs(cut);
}

timespec kitTimeOfNs(int64_t ns) {
  timespec time{};
  time.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  time.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  if (time.tv_nsec < 0) {
    time.tv_nsec += 1'000'000'000;
    --time.tv_sec;
  }
  return time;
}

namespace {

void markHeldNames(const FolderListing& listing, std::span<const std::string_view> names, std::vector<bool>& held) {
  for (size_t i = 0; i < names.size(); ++i) held[i] = listing.names.count(kitFoldedName(names[i])) != 0;
}

}  // namespace

bool kitFolderHoldsNames(const std::string& folder, std::span<const std::string_view> names,
                         std::vector<bool>& held) {
  held.assign(names.size(), false);
  const std::string resolved = withSlash(kitResolvePath(folder));
  kitAwaitQueuedWritesIn(resolved);
  struct stat folderState;
  if (::stat(resolved.c_str(), &folderState) != 0 || !S_ISDIR(folderState.st_mode)) return false;
  PathCache& cache = pathCache();
  {
    std::lock_guard guard(cache.lock);
    auto dir = cache.folders.find(resolved);
    // Only a listing known whole can tell a name is missing.
    if (dir != cache.folders.end() && dir->second.settled && sameFolderState(dir->second, folderState)) {
      markHeldNames(dir->second, names, held);
      return true;
    }
  }
  FolderListing listing = readListing(resolved, folderState);
  markHeldNames(listing, names, held);
  keepListing(resolved, std::move(listing));
  return true;
}

bool kitPathExists(const std::string& path) {
  kitAwaitQueuedWrites(path);
  struct stat info;
  return ::stat(kitResolvePath(path).c_str(), &info) == 0;
}

bool kitIsFolder(const std::string& path) {
  kitAwaitQueuedWrites(path);
  struct stat info;
  return ::stat(kitResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool kitIsRelativePathSafe(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return false;
  for (char c : relative) {
    if (c == ':' || c == '\0') return false;
  }
  for (std::string_view segment : splitSegments(relative)) {
    if (segment == "..") return false;
  }
  return true;
}

bool kitIsInsideFolder(const std::string& folder, const std::string& relative) {
  if (!kitIsRelativePathSafe(relative)) return false;
  std::string base = withSlash(kitResolvePath(folder));
  return insideResolvedFolder(base, kitResolvePath(base + relative));
}

bool kitIsResolvedPathInsideFolder(const std::string& resolvedFolder, const std::string& resolvedPath) {
  const std::string base = withSlash(resolvedFolder);
  if (withSlash(resolvedPath) == base) return true;  // the folder itself
  if (resolvedPath.size() < base.size() || resolvedPath.compare(0, base.size(), base) != 0) return false;
  if (!kitIsRelativePathSafe(std::string_view(resolvedPath).substr(base.size()))) return false;
  return insideResolvedFolder(base, resolvedPath);
}

namespace {

// `base` ends in "/"; `target` is resolved and starts with it, and what
// follows has passed kitIsRelativePathSafe.
bool insideResolvedFolder(const std::string& base, std::string probe) {
  // Walk up from the target to the deepest part that exists; the rest has
  // no ".." and so cannot climb out by itself.
  while (probe.size() > 1 && probe.back() == '/') probe.pop_back();
  struct stat info;
  while (::lstat(probe.c_str(), &info) != 0) {
    size_t slash = probe.rfind('/');
    if (slash == std::string::npos || slash == 0) return false;
    probe.resize(slash);
  }
  // A name missing right in the folder leaves the folder itself, which no
  // link can move out of itself: the common miss needs no full resolving.
  if (S_ISDIR(info.st_mode) && probe.size() + 1 == base.size() && base.compare(0, probe.size(), probe) == 0)
    return true;
  if (plainEntriesBelow(base, probe, info)) return true;

  // Links on the way: both ends are resolved in full and compared.
  char buffer[PATH_MAX];
  if (!::realpath(base.c_str(), buffer)) return false;
  std::string realBase = buffer;
  // A dangling link would let a write create its target wherever it points.
  if (!::realpath(probe.c_str(), buffer)) return false;
  std::string real = buffer;
  if (real == realBase) return true;
  if (realBase == "/") return true;
  return real.size() > realBase.size() && real.compare(0, realBase.size(), realBase) == 0 &&
         real[realBase.size()] == '/';
}

}  // namespace

bool kitSetCurrentDirectory(const std::string& folder) {
  std::string resolved = kitResolvePath(folder);
  struct stat info;
  if (::stat(resolved.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  CurrentDirectory& current = currentDirectory();
  std::lock_guard guard(current.lock);
  current.folder = collapseDots(resolved);
  return true;
}

std::string kitGetCurrentDirectory() {
  CurrentDirectory& current = currentDirectory();
  std::lock_guard guard(current.lock);
  return current.folder;
}

size_t kitPlatformGetCurrentDirectory(char* buffer, size_t bufferSize) {
  std::string folder = kitGetCurrentDirectory();
  if (!buffer || bufferSize < folder.size() + 1) return folder.size() + 1;
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = '\0';
  return folder.size();
}

std::string kitWorkingFolderAtStart() {
  static const std::string start = currentWorkingFolder();
  return start;
}

std::string kitExecutableFolder() {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "";
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

std::string kitChooseGameFolder(const std::string& executableFolder,
                                const std::string& workingFolder,
                                const std::function<bool(const std::string& folder)>& holdsGame) {
  std::string exe = withSlash(executableFolder);
  std::string work = withSlash(workingFolder);
  if (!exe.empty() && holdsGame && holdsGame(exe)) return exe;
  return work.empty() ? exe : work;
}

bool kitIsRunningProgram(const std::string& path) {
  // The running program's file is the same one for the whole run: a file
  // put at its path later is another inode, and a renamed one keeps its
  // inode, so the identity taken once still tells it under any name.
  struct ProgramIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
  };
  static const ProgramIdentity program = [] {
    struct stat state {};
    if (::stat("/proc/self/exe", &state) != 0) return ProgramIdentity{};
    return ProgramIdentity{true, state.st_dev, state.st_ino};
  }();
  if (!program.known) return false;
  struct stat candidate {};
  if (::stat(kitResolvePath(path).c_str(), &candidate) != 0) return false;
  return candidate.st_dev == program.device && candidate.st_ino == program.inode;
}
