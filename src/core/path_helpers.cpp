#include "core/path_helpers.h"

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "core/globals.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasDotDotSegment(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The rules that look at the text alone, as games have always been checked.
bool passesTextRules(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  if (!path.empty() && isSeparator(path.front())) return false;  // also "//" and "\\"
  if (path.find("..", 1) != std::string_view::npos) return false;
  if (path.find_first_of(":%") != std::string_view::npos) return false;
  if (path.find(".\\") != std::string_view::npos || path.find("./") != std::string_view::npos) return false;
  return !hasDotDotSegment(path);
}

// The game folder in its real letter case, ending in "/"; false when there
// is none. Every file the game opens checks it, so it is resolved once per
// check, not again by each step of it.
bool resolvedGameFolder(std::string& base) {
  if (exeFolder.empty() || !kitResolveFolder(exeFolder, base)) return false;
  if (base.back() != '/') base.push_back('/');
  return true;
}

void showWriteError(const std::string& path) {
  const std::string message =
      formatMessage(translateUtf8(u"%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"), path.c_str());
  kitShowMessageBox(translateUtf8(u"書き込みエラー"), message, KitMessageBoxKind::Error);
}

}  // namespace

bool isSafeGamePath(const std::string& path, int /*level*/) {
  if (path.empty()) return true;
  if (!passesTextRules(path)) return false;
  if (!kitIsRelativePathSafe(path)) return false;
  // A shipped game keeps the player in its folder: no script reads or
  // replaces it, by its name or by any other link to it.
  if (kitIsRunningProgram(exeFolder + path)) return false;
  // Without a game folder there is nothing a link could leave.
  std::string base;
  if (!resolvedGameFolder(base)) return true;
  return kitIsResolvedPathInsideFolder(base, kitResolvePath(base + path));
}

std::string createPathFolders(const std::string& baseFolder, const std::string& relativePath) {
  std::string path = relativePath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.size() <= 1) return path;
  const size_t lastSeparator = path.rfind('/');
  if (lastSeparator == std::string::npos) return path;

  std::string base = baseFolder.empty() ? kitGetCurrentDirectory() : baseFolder;
  if (base.empty() || base.back() != '/') base.push_back('/');

  std::string relativeSoFar;
  size_t start = 0;
  while (start < lastSeparator) {
    const size_t end = path.find('/', start);
    const std::string segment = path.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == "." || segment == "..") continue;
    relativeSoFar += segment;
    if (!kitIsInsideFolder(base, relativeSoFar)) break;
    // The resolver keeps the real case of folders that exist already.
    const std::string folder = kitResolvePath(base + relativeSoFar);
    if (::mkdir(folder.c_str(), 0777) == 0 && folder.size() >= 2) {
      const size_t parentEnd = folder.find_last_of('/', folder.size() - 2);
      if (parentEnd != std::string::npos) kitForgetFolderListing(folder.substr(0, parentEnd + 1));
    }
    relativeSoFar.push_back('/');
  }
  return path.substr(lastSeparator + 1);
}

bool staysInsideGameFolder(const std::string& path, std::string* resolved) {
  std::string base;
  const bool gameFolder = resolvedGameFolder(base);
  if (!gameFolder && !resolved) return true;
  const std::string full = kitResolvePath(path);
  if (resolved) *resolved = full;
  if (!gameFolder || full.size() <= base.size() || full.compare(0, base.size(), base) != 0) return true;
  return kitIsResolvedPathInsideFolder(base, full);
}

bool writeTextFile(const char* text, const std::string& path) {
  // The text lands in the game folder or nowhere: not through a link at the
  // file's name, nor through one on its way there.
  const std::string converted = withCrLfLineEnds(text ? std::string_view(text) : std::string_view());
  if (!staysInsideGameFolder(path) ||
      !kitWriteFileNoFollow(path, std::span(reinterpret_cast<const uint8_t*>(converted.data()), converted.size()),
                            false)) {
    showWriteError(path);
    return false;
  }
  return true;
}

bool writeFileInPieces(const std::string& path, const std::function<bool(std::string& piece)>& next) {
  bool ok = staysInsideGameFolder(path);
  std::string piece;
  for (bool first = true, more = true; ok && more; first = false) {
    piece.clear();
    more = next(piece);
    if (!first && piece.empty()) continue;
    ok = kitWriteFileNoFollow(path, std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()), !first);
  }
  if (!ok) showWriteError(path);
  return ok;
}
