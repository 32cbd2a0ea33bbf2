#include "media/icon_table.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/globals.h"
#include "data/file_layer.h"
#include "data/kept_file.h"
#include "media/control_codes.h"
#include "media/font_cache.h"
#include "media/graphic_registry.h"
#include "platform/graph.h"
#include "platform/handles.h"

IconTable iconTable;

namespace {

constexpr std::string_view kIconFolder = "BasicData/";
constexpr std::string_view kListFile = "EncodedIconList.xxxxx";
// File names begin with the four letters "icon"; the number follows.
constexpr size_t kPrefixLength = 4;

using IconFiles = std::vector<std::pair<std::string, int32_t>>;

int32_t numberAfterPrefix(std::string_view name, size_t digits) {
  return leadingNumberAt(name.substr(kPrefixLength, digits), 0);
}

bool readListFile(IconFiles& files) {
  std::vector<uint8_t> bytes;
  if (!fileReadWhole(dataPath + std::string(kIconFolder) + std::string(kListFile), bytes)) return false;
  std::string text(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
  std::erase(text, '\r');
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    // A line too short to hold the prefix names no icon.
    if (line.size() >= kPrefixLength)
      files.emplace_back(std::string(kIconFolder) + std::string(line), numberAfterPrefix(line, 4));
    start = end + 1;
  }
  return true;
}

// The files of the folder matching `pattern`, in name order, so that names
// giving the same number resolve alike on every file system.
std::vector<std::string> listFolder(std::string_view pattern) {
  std::vector<std::string> names;
  KitFindData info;
  const int32_t search = fileFindFirst(dataPath + std::string(kIconFolder) + std::string(pattern), info);
  if (search == -1) return names;
  do {
    if (!info.isFolder) names.push_back(info.name);
  } while (fileFindNext(search, info) == 0);
  fileFindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

void scanFolder(IconFiles& files) {
  // "?" also stands for no character before the dot, so the first pattern
  // finds the one- to three-digit names; the second adds numbers from 1000.
  for (const std::string& name : listFolder("icon???.png"))
    files.emplace_back(std::string(kIconFolder) + name, numberAfterPrefix(name, 3));
  for (const std::string& name : listFolder("icon????.png")) {
    const int32_t number = numberAfterPrefix(name, 4);
    if (number > 999) files.emplace_back(std::string(kIconFolder) + name, number);
  }
}

// The icon files the last search found, kept while the folder and the list
// file stay as they were: every load of a save looks for them again. A
// list file that comes or goes changes the folder.
struct KeptIconFiles {
  KeptFileStamp folder;
  KeptFileStamp list;  // no path when the folder was searched
  IconFiles files;
};
std::optional<KeptIconFiles> keptIconFiles;

IconFiles findIconFiles() {
  const std::string folderPath = dataPath + std::string(kIconFolder.substr(0, kIconFolder.size() - 1));
  const std::string listPath = dataPath + std::string(kIconFolder) + std::string(kListFile);
  if (keptIconFiles && stillAsStamped(keptIconFiles->folder, folderPath) &&
      (keptIconFiles->list.path.empty() || stillAsStamped(keptIconFiles->list, listPath)))
    return keptIconFiles->files;
  keptIconFiles.reset();
  KeptIconFiles kept;
  const bool folderKept = stampBeforeRead(folderPath, kept.folder);
  const bool listKept = stampBeforeRead(listPath, kept.list);
  IconFiles files;
  const bool listed = readListFile(files);
  if (!listed) {
    scanFolder(files);
    kept.list = KeptFileStamp{};
  }
  if (folderKept && listed == listKept) {
    kept.files = files;
    keptIconFiles = std::move(kept);
  }
  return files;
}

}  // namespace

void loadIcons() {
  clearFontCache();
  IconTable& t = iconTable;
  for (const IconSlot& slot : t.icons) {
    if (slot.handle > 0) kitReleaseHandle(slot.handle);
  }
  t.icons.clear();

  const IconFiles files = findIconFiles();
  for (const auto& [name, number] : files) {
    if (number < 0 || number >= kIconCount) continue;
    const int32_t graph = loadSplitGraphic(1, 1, nullptr, true, name);
    if (graph == -1) continue;
    const auto n = static_cast<size_t>(number);
    if (t.icons.size() <= n) t.icons.resize(n + 1);
    IconSlot& slot = t.icons[n];
    // A later file of the same number takes the place; the earlier graph
    // would otherwise be held until the next load with nobody to draw it.
    if (slot.handle > 0) kitReleaseHandle(slot.handle);
    slot.handle = graph;
    int width = 0, height = 0;
    kitGetGraphSize(graph, &width, &height);
    slot.width = width;
    slot.height = height;
  }
}
