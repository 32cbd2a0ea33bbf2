/*
 * Carries out the file side of the string operation, always below exeFolder: reading a file's text
 * or its Base64, writing a text file, and listing a folder. Each entry point checks the name first
 * with looksOutside and/or isSafeGamePath. On refusal it reports and returns nothing or stops; for
 * reads and listings the report comes only in test play. Both readers go through readGameFile and
 * turn a file that could not be opened into "<NoFile>". Text comes in converted to UTF-8 and goes
 * out in the game's code page when gameTextIsUtf8 is false.
 */
#include "interpreter/string_operation_files.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "core/text_encoding.h"
#include "core/text_helpers.h"
#include "data/file_layer.h"
#include "data/game_basic_data.h"
#include "i18n/translate.h"
#include "platform/file_paths.h"
#include "platform/file_search.h"
#include "platform/files.h"
#include "state/storage_location.h"

namespace {

constexpr char kNoFile[] = "<NoFile>";

std::string gameFolderRefusal() {
  return translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
}

// Absolute names and parent folders, told to the game's author only.
void reportOutsideInTestPlay() {
  if (!testPlay) return;
  reportError(true, translateUtf8(u"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
              gameFolderRefusal(), formatProcessingLocation());
}

// A colon anywhere, or any "..", even inside a name such as "a..b.txt", counts as leaving the game
// folder.
bool looksOutside(const std::string& name) {
  return name.find(':') != std::string::npos || name.find("..") != std::string::npos;
}

// The whole file below the game folder, or nothing (reported in test play)
// when the name may not be used.
std::optional<std::vector<uint8_t>> readGameFile(const std::string& name, bool& opened) {
  // Refused names give nothing. An allowed name that is empty or cannot be read gives an empty
  // vector with `opened` false, so callers must check `opened` before using the bytes.
  opened = false;
  if (looksOutside(name) || !isSafeGamePath(name, 1)) {
    reportOutsideInTestPlay();
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  opened = !name.empty() && fileReadWhole(exeFolder + name, bytes);
  return bytes;
}

// Data files of the game itself may not be replaced by a script.
bool isGameDataFile(std::string path) {
  // Only ASCII letters are uppercased, so the match ignores case: "BasicData/Map.dat" becomes
  // "BASICDATA/MAP.DAT" and is refused. Because ".DAT" is matched anywhere, "basicdata/x.data" is
  // refused too.
  std::transform(path.begin(), path.end(), path.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  const bool inBasicData = path.find("BASICDATA\\") != std::string::npos || path.find("BASICDATA/") != std::string::npos;
  return inBasicData && (path.find(".DAT") != std::string::npos || path.find(".PROJECT") != std::string::npos);
}

}  // namespace

bool gameTextIsUtf8() { return gameBasicData.fileIsUtf8 == 1; }

std::optional<std::string> readGameTextFile(const std::string& name, TextFileEncoding encoding) {
  bool opened = false;
  const auto bytes = readGameFile(name, opened);
  if (!bytes) return std::nullopt;
  if (!opened) return std::string(kNoFile);
  // Bytes after the first zero are dropped before any decoding.
  std::string text(bytes->begin(), std::find(bytes->begin(), bytes->end(), uint8_t{0}));
  const bool marked = std::string_view(text).starts_with(kUtf8ByteOrderMark);
  // With no encoding given, invalid UTF-8 is converted. With a given 1 the text is kept as it is,
  // unless the game's text is not UTF-8, in which case every unmarked text is converted.
  const bool codePageText =
      encoding.value == 2 || ((!encoding.given || encoding.value == 0) && !isValidUtf8(text.c_str()));
  // A byte-order mark says UTF-8 whatever the game's own texts are.
  if (!marked && (codePageText || !gameTextIsUtf8())) text = codePageToUtf8(text, nullptr, gameLocaleName());
  // The mark is removed only after conversion, so a marked file skips conversion and still comes
  // back without it.
  if (std::string_view(text).starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
  return text;
}

std::optional<std::string> readGameFileBase64(const std::string& name) {
  bool opened = false;
  const auto bytes = readGameFile(name, opened);
  if (!bytes) return std::nullopt;
  if (!opened) return std::string(kNoFile);
  return encodeBase64(bytes->data(), bytes->size());
}

void writeGameTextFile(const std::string& name, const std::string& content, bool byteOrderMark) {
  const std::string location = formatProcessingLocation();
  // Outside test play an empty name passes looksOutside and is stopped by the refusal below
  // instead.
  if (testPlay && name.empty()) {
    reportError(true, translateUtf8(u"[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"),
                location, "");
    return;
  }
  if (looksOutside(name)) {
    reportOutsideInTestPlay();
    return;
  }
  const std::string path = restoreEscapedCodes(name);
  if (path.empty() || !isSafeGamePath(path, 1)) {
    reportError(true, gameFolderRefusal(), path, location);
    return;
  }
  if (isGameDataFile(path)) {
    reportError(true,
                translateUtf8(u"【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。"),
                path, location);
    return;
  }
  createPathFolders(exeFolder, path);
  std::string text = restoreEscapedCodes(content);
  // The mark is added after conversion, and only when the text does not already start with one.
  if (!gameTextIsUtf8()) text = utf8ToCodePage(text, gameLocaleName());
  if (byteOrderMark && !std::string_view(text).starts_with(kUtf8ByteOrderMark)) text.insert(0, kUtf8ByteOrderMark);
  // Line ends are changed last, so the mark stays the file's first bytes.
  const std::string lines = withCrLfLineEnds(text);
  if (!kitWriteFileSafely(exeFolder + path,
                          std::span(reinterpret_cast<const uint8_t*>(lines.data()), lines.size()))) {
    reportError(true, translateUtf8(u"【テキスト出力】 ファイルを出力できませんでした。"),
                translateUtf8(u"フォルダが存在しないか、アクセス制限されている可能性があります"), path);
  }
}

std::optional<std::string> listGameFolder(const std::string& folder) {
  if (!isSafeGamePath(folder, 1)) {
    if (testPlay)
      reportError(true, translateUtf8(u"[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                  folder, formatProcessingLocation());
    return std::nullopt;
  }
  const std::string path = exeFolder + folder;
  // An empty folder name lists the game folder itself and skips the existence check.
  if (!folder.empty() && !kitPathExists(path)) {
    reportError(true, translateUtf8(u"【文字列操作】指定されたフォルダが存在しません。"), folder,
                formatProcessingLocation());
    return std::nullopt;
  }
  // An existing name that is not a folder gives kLocationErrorText rather than nothing.
  if (!kitIsFolder(path)) return std::string(kLocationErrorText);
  std::vector<std::string> names;
  KitFindData found;
  const int32_t search = kitPlatformFindFirst(path + "/*", found);
  // A failed search (-1) skips the loop. Otherwise it runs while kitPlatformFindNext returns 0,
  // leaving out "." and "..".
  for (int more = search == -1 ? -1 : 0; more == 0; more = kitPlatformFindNext(search, found)) {
    if (found.name != "." && found.name != "..") names.push_back(found.name);
  }
  if (search != -1) kitPlatformFindClose(search);
  // The system gives no order; sorted names make scripts behave alike on
  // every machine.
  std::sort(names.begin(), names.end());
  // Names are joined by "\n" with no trailing break, so an empty folder gives an empty string.
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += '\n';
    list += names[i];
  }
  return list;
}
