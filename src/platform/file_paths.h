#pragma once
// File names as games write them, made to work on a case-sensitive disk.
//
// Games name files in any letter case and with "\" separators. Every path
// that reaches the disk goes through kitResolvePath: the exact path is tried
// first (one system call on the common path), then each folder is matched
// without regard to case, from a cache of folder listings.
//
// The kit keeps its own "current directory": relative paths resolve against
// it, and the process's working folder is never changed while running.
// Folder strings handed out here always end with "/".

#include <time.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// "\" becomes "/", doubled separators and "." segments go. ".." segments are
// kept (they are refused where it matters, see kitIsRelativePathSafe). A
// trailing separator is kept, so folders stay recognisable.
std::string kitNormalisePath(std::string_view path);

// The code points of a name in the upper case used for comparing file names
// (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and full-width Latin).
// Bytes that are not valid UTF-8 stay distinct values and compare exactly.
std::u32string kitFoldedName(std::string_view utf8Name);

// The absolute path of an existing file or folder in its real letter case.
// When some part does not exist, the existing folders keep their real case
// and the rest follows as given (normalised), so the path can be created.
// Relative paths are taken from kitGetCurrentDirectory().
std::string kitResolvePath(const std::string& path);

// kitResolvePath, and whether the result is a folder (links followed), in
// one system call when the path names one exactly as given.
bool kitResolveFolder(const std::string& path, std::string& resolved);

// Drops cached folder listings (every one, or those of one folder). A
// listing is also read again whenever its folder's modification time has
// moved, and, unless that time lay safely before the moment the folder was
// read, whenever a name is missed, so writes made by other means are seen
// too.
void kitForgetPathCache();
void kitForgetFolderListing(const std::string& absoluteFolder);
// A name this program has just made in a folder (a file written or renamed
// into place, a folder made; `goneName`, when given, the name it renamed
// away), entered into the folder's cached listing instead of dropping it:
// lookups of the names it holds are checked on the disk by one lstat, and a
// name it lacks still reads the folder, since another program may have
// changed the folder in the same clock tick as our write. The writers of
// this layer do it themselves.
void kitNoteOwnFolderEntry(const std::string& absoluteFolder, const std::string& name,
                           const std::string& goneName = {});
// Whether a folder stamped `stamp` and read at `moment` (the clock the
// kernel stamps changes with) is bound to get another stamp at any later
// change: the stamp lies before the moment by more than the coarsest step
// the stamp may have been cut to.
bool kitStampSafelyBefore(const timespec& stamp, const timespec& moment);
// A time given in nanoseconds since the epoch, as a timespec (its
// nanoseconds always 0 to 999,999,999, also before the epoch).
timespec kitTimeOfNs(int64_t ns);
// For tests: makes this layer see the times of files and folders as a file
// system whose clock steps by `stepNs` keeps them (cut down to a whole
// step; kitFileTimeAsKept), and judge every stamp by that step, on any file
// system the tests run on whose own step is finer. 0 goes back to the
// times as they are, each stamp judged by its own fraction.
void kitPlayFileTimeStep(int64_t stepNs);
timespec kitFileTimeAsKept(const timespec& time);
// Counts the changes this program has made to files and folders: every
// writer tells the resolver (the calls above, or kitNoteFileChange when
// it keeps no listing). Whoever keeps what a file held checks that this has
// not moved, as well as the file's stamp, before it trusts the copy: a write
// in the same clock tick as the last read leaves the stamp as it was.
void kitNoteFileChange();
uint64_t kitFileChanges();
// How many folder listings the resolver has read since the program started.
uint64_t kitFolderListingsRead();

// For each of `names` (single names, any letter case), whether `folder`
// holds it in any case, told from the resolver's listing of the folder (read
// when missing, stale or not known whole, and kept): for callers that look
// for a few names in a folder and then open those it holds, whose lookups
// in another letter case the kept listing then serves. False, with nothing
// held, when the folder cannot be found.
bool kitFolderHoldsNames(const std::string& folder, std::span<const std::string_view> names,
                         std::vector<bool>& held);

// Existence tests through the resolver.
bool kitPathExists(const std::string& path);
bool kitIsFolder(const std::string& path);

// A relative path that cannot leave its folder by its text alone: not empty,
// no leading "/" or "\", no ":" (drive letters, drive-relative paths and
// alternate streams on the original platform), no ".." segment, no NUL.
bool kitIsRelativePathSafe(std::string_view relative);

// kitIsRelativePathSafe, and after resolving, the deepest existing part of
// folder + relative lies inside the folder even when links are followed
// (a dangling link counts as leaving it). The folder must exist.
bool kitIsInsideFolder(const std::string& folder, const std::string& relative);

// kitIsInsideFolder for a folder and a path that kitResolvePath has
// resolved already (the folder ending in "/"), without resolving either
// again: what is below the folder in `resolvedPath` is the relative path.
// False when the path does not start with the folder.
bool kitIsResolvedPathInsideFolder(const std::string& resolvedFolder, const std::string& resolvedPath);

// True when `path` (through the resolver, links followed) names the file of
// the running program, under any name: the same device and inode.
bool kitIsRunningProgram(const std::string& path);

// The kit's current directory (a recorded value; never chdir). Setting a
// folder that does not exist fails and keeps the old value.
bool kitSetCurrentDirectory(const std::string& folder);
std::string kitGetCurrentDirectory();
// Bounded copy into a caller's buffer with a terminating NUL. Returns the
// length copied; when the buffer is too small nothing is copied and the
// size needed (NUL included) is returned.
size_t kitPlatformGetCurrentDirectory(char* buffer, size_t bufferSize);

// The process's working folder when the program started.
std::string kitWorkingFolderAtStart();
// The folder of the running executable (from /proc/self/exe), or empty when
// it cannot be read.
std::string kitExecutableFolder();
// The game-folder rule: the executable's folder when it holds a game,
// otherwise the working folder at start. `holdsGame` is the game's own test
// (a data folder, an archive or a key file).
std::string kitChooseGameFolder(
    const std::string& executableFolder, const std::string& workingFolder,
    const std::function<bool(const std::string& folder)>& holdsGame);
