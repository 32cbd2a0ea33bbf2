/*
 * Loads game images by name and keeps each one together with its split into cells. graphicRegistry
 * holds parallel records per image: the name-to-index map, the handle list, and the column and row
 * counts, all written together by LoadGraphic. A handle list starts with the whole image, followed
 * by one derived handle per cell, row by row. ReLoadGraphic rebuilds these lists from the files
 * and stored counts, and releaseAllGraphics empties every record. loadSplitGraphic loads an image
 * and its cells for a caller without registering them.
 */
#include "media/graphic_registry.h"

#include <algorithm>
#include <cctype>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "data/file_layer.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/file_paths.h"
#include "platform/graph.h"
#include "platform/handles.h"

GraphicRegistry graphicRegistry;

// Names reach here from scripts (a graphic name in a string variable, an
// image in a text), so they are held inside the game folder.
bool graphicNameInsideGameFolder(const std::string& name) {
  // The path check comes first; when dataPath is not a folder, the inside-folder test is skipped
  // and that check alone decides.
  if (!isSafeGamePath(name)) return false;
  return !kitIsFolder(dataPath) || kitIsInsideFolder(dataPath, name);
}

namespace {

void reportOutsideName(const std::string& name) {
  reportError(true, translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), name,
              formatProcessingLocation());
}

bool endsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isMovieName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return endsWith(name, ".MP4") || endsWith(name, ".OGV") || endsWith(name, ".MPG") || endsWith(name, ".AVI");
}

// Appends the cells of `graph` to `handles`, row by row.
void appendCells(std::vector<int32_t>& handles, int32_t graph, int32_t columns, int32_t rows) {
  if (columns <= 0 || rows <= 0) return;
  int width = 0, height = 0;
  kitGetGraphSize(graph, &width, &height);
  // Cell sizes round down, so pixels past the last whole cell are dropped: 100 pixels in 3 columns
  // give 33-pixel cells at x 0, 33 and 66.
  const int cellWidth = width / columns, cellHeight = height / rows;
  handles.reserve(handles.size() + static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c)
      handles.push_back(kitDeriveGraph(c * cellWidth, r * cellHeight, cellWidth, cellHeight, graph));
  }
}

void releaseHandles(std::vector<int32_t>& handles) {
  for (int32_t handle : handles) {
    if (handle > 0) kitReleaseHandle(handle);
  }
  handles.clear();
}

int32_t graphFromBytes(const std::vector<uint8_t>& bytes) {
  // Empty bytes give -1 without calling the kit, the value callers treat as a failed decode.
  return bytes.empty() ? -1 : kitCreateGraphFromMemory(bytes.data(), bytes.size(), nullptr, 0, 1, 0);
}

}  // namespace

bool LoadGraphic(int32_t a, int32_t b, int32_t splitMode, const std::string& name) {
  // A registered name is not loaded again, even with another split; both this case and an empty
  // name count as success.
  if (graphicRegistry.indexByName.count(name) != 0 || name.empty()) return true;
  if (!graphicNameInsideGameFolder(name)) {
    reportOutsideName(name);
    return false;
  }
  const std::string path = dataPath + name;
  std::vector<uint8_t> bytes;
  if (!fileReadWhole(path, bytes)) {
    reportMissingGraphic(name);
    return false;
  }
  const int32_t graph = graphFromBytes(bytes);
  if (graph == -1) {
    if (isMovieName(name)) {
      reportError(true, translateUtf8(u"■LoadGraphic error:動画ファイルは読み込めません"), name, "");
    } else {
      reportError(true, translateUtf8(u"【アクセスエラー】ファイルにアクセスできませんでした。 "),
                  translateUtf8(u"WindowsVistaの場合「管理者として実行」でゲームを起動することで問題が解消されます。"), name);
    }
    return false;
  }

  int width = 0, height = 0;
  kitGetGraphSize(graph, &width, &height);
  int32_t columns = a, rows = b;
  // Split mode 1 reads a and b as the cell width and height in pixels: a 256 x 128 image with a =
  // b = 32 gives 8 columns and 4 rows, so its list holds 33 handles.
  if (splitMode == 1) {
    columns = a > 0 ? width / a : 0;
    rows = b > 0 ? height / b : 0;
  }
  // A split without cells is taken as one cell, so that every entry holds
  // the cell its readers ask for first.
  if (columns <= 0 || rows <= 0) columns = rows = 1;

  GraphicRegistry& g = graphicRegistry;
  // The index is the list's position in cellHandles, which also indexes columnCounts and
  // rowCounts, so all three grow together.
  g.indexByName[name] = static_cast<int32_t>(g.cellHandles.size());
  g.columnCounts.push_back(columns);
  g.rowCounts.push_back(rows);
  std::vector<int32_t>& handles = g.cellHandles.emplace_back(1, graph);
  appendCells(handles, graph, columns, rows);
  return true;
}

void reportMissingGraphic(const std::string& name) {
  const std::string line = formatMessage(translateUtf8(u"■エラー:「%s」が見つかりません\n"), (dataPath + name).c_str());
  reportError(true, translateUtf8(u"■LoadGraphic error:以下のファイルが見つかりません"), line,
              translateUtf8(u"ファイル読み込みエラー\u3000※このままプレイを続行すると強制終了の恐れがあります"));
}

bool ReLoadGraphic(int32_t mode) {
  GraphicRegistry& g = graphicRegistry;
  for (const auto& [name, index] : g.indexByName) {
    if (name.empty()) continue;
    const std::string path = dataPath + name;
    std::vector<uint8_t> bytes;
    // The first unreadable file ends the pass with false; entries handled before it stay reloaded,
    // and the rest are left as they were.
    if (!fileReadWhole(path, bytes)) {
      reportError(true, formatMessage(translateUtf8(u"■ReLoadGraphic error:ファイル %s が見つかりません\n%s"), path.c_str(),
                                      name.c_str()),
                  translateUtf8(u"ファイル読み込みエラー"), "");
      return false;
    }
    std::vector<int32_t>& handles = g.cellHandles[static_cast<size_t>(index)];
    if (mode == 0) {
      // Mode 0 refills the existing whole-image handle from the new bytes and keeps the handle
      // values. Mode 1 releases the list and derives new handles from the stored counts. Other
      // modes only check that each file can be read.
      if (!handles.empty()) kitRecreateGraphFromMemory(bytes.data(), bytes.size(), handles[0], nullptr, 0, 1, 0);
    } else if (mode == 1) {
      releaseHandles(handles);
      const int32_t graph = graphFromBytes(bytes);
      handles.push_back(graph);
      appendCells(handles, graph, g.columnCounts[static_cast<size_t>(index)], g.rowCounts[static_cast<size_t>(index)]);
    }
  }
  return true;
}

bool releaseAllGraphics() {
  GraphicRegistry& g = graphicRegistry;
  for (auto& handles : g.cellHandles) releaseHandles(handles);
  g.cellHandles.clear();
  g.indexByName.clear();
  g.columnCounts.clear();
  g.rowCounts.clear();
  g.failedTextImages.clear();
  return true;
}

int32_t loadSplitGraphic(int32_t columns, int32_t rows, std::vector<int32_t>* cells, bool quiet,
                         const std::string& name) {
  if (name.empty()) return -1;
  if (!graphicNameInsideGameFolder(name)) {
    reportOutsideName(name);
    return -1;
  }
  const std::string path = dataPath + name;
  std::vector<uint8_t> bytes;
  if (!fileReadWhole(path, bytes)) {
    // quiet hides only the missing-file report; a file that cannot be decoded is still reported.
    if (!quiet) {
      reportError(true, formatMessage(translateUtf8(u"■ファイル %s (分割 %d,%d)が見つかりません\n"), path.c_str(), columns, rows),
                  translateUtf8(u"ファイル読み込みエラー"), "");
    }
    return -1;
  }
  const int32_t graph = graphFromBytes(bytes);
  if (graph == -1) {
    reportError(true, formatMessage(translateUtf8(u"【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), name.c_str()), "",
                formatProcessingLocation());
    return -1;
  }
  // A split without cells is taken as 1 x 1: the whole image alone.
  if (cells && columns > 0 && rows > 0 && (columns > 1 || rows > 1)) {
    cells->clear();
    cells->push_back(graph);
    int width = 0, height = 0;
    kitGetGraphSize(graph, &width, &height);
    if (width / columns > 0 && height / rows > 0) appendCells(*cells, graph, columns, rows);
  }
  return graph;
}
