#pragma once
// Keeping file names from game scripts, save files and downloads inside the
// game folder; creating the folders of a relative path; writing text files.

#include <functional>
#include <string>
#include <string_view>

// True when a path given by a game may be used below the game folder
// (`exeFolder`). The empty path is allowed. Refused: a leading "/" or "\"
// (and so "//" and "\\"), ":" and "%" anywhere, "./" or ".\" anywhere, ".."
// anywhere after the first byte, any ".." segment, a NUL byte, a path
// that leaves the game folder through a link, and the running program's
// own file under any name (kitIsRunningProgram). `level` 1 (strict) refuses
// "../" and "..\" too, which the rules above already cover; it is kept so
// callers state which check they meant.
bool isSafeGamePath(const std::string& path, int level = 0);

// True unless `path` (absolute, or relative to the kit's current folder)
// names something below the game folder that lies outside it once links are
// followed (kitIsInsideFolder). Paths elsewhere are not the game's files
// and pass, as does any path while there is no game folder.
// `resolved`, when given, receives the path through kitResolvePath.
bool staysInsideGameFolder(const std::string& path, std::string* resolved = nullptr);

// Creates each folder of `relativePath` below `baseFolder` (absolute; a
// missing trailing "/" is added) and returns the file-name part, the text
// after the last separator. "\" counts as "/". Existing folders are found in
// any letter case. Segments that are empty, "." or ".." create nothing, and
// creation stops at a folder that would lie outside the base through a link.
// Failures are not reported: the caller's later file access fails instead.
std::string createPathFolders(const std::string& baseFolder, const std::string& relativePath);

// Writes `text` (up to its first zero) to `path`, replacing the file, with
// each lone line feed stored as CR LF. When the file cannot be opened or
// written, a translated message box says so and the result is false; so it
// does for a path that would write through a link (staysInsideGameFolder,
// and never a link at the file's own name).
bool writeTextFile(const char* text, const std::string& path);

// Writes a file too long to make whole first, with writeTextFile's checks
// and message: `next` puts the next piece of the file's bytes (line ends as
// they are to be stored) into its argument and returns false once there are
// no more. The file is replaced by the first piece and grows by the others.
bool writeFileInPieces(const std::string& path, const std::function<bool(std::string& piece)>& next);
