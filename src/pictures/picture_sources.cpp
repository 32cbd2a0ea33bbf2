#include "pictures/picture_sources.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "data/file_layer.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_movie_state.h"
#include "platform/file_paths.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/movie.h"
#include "state/system_state.h"

namespace {

constexpr char kMapScreenshotKeyword[] = "<MAP_SCREENSHOT>";
// What a failed string-variable read gives; such a name is not worth a report.
constexpr char kFailedTextRead[] = "<<ERROR>>";

void reportMissingFile(const std::string& name, const std::string& fullPath) {
  if (name.empty() || name == kFailedTextRead) return;
  reportError(true, translateUtf8(u"【ピクチャ表示】ファイル読み込みエラー"),
              formatMessage(translateUtf8(u"%s が見つかりません"), fullPath), formatProcessingLocation());
}

// A file with a movie name that made no graph is a movie the kit cannot
// play (only Ogg Theora plays), which says more than a memory doubt.
void reportUnusableFile(const std::string& fullPath) {
  const std::string line =
      isMovieFileName(fullPath)
          ? formatMessage(translateUtf8(u"%s の動画形式は再生できません。再生できる動画は Ogg Theora（.ogv）だけです。"),
                          fullPath)
          : formatMessage(translateUtf8(u"%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。"),
                          fullPath);
  reportError(true, translateUtf8(u"【ピクチャ表示】ファイル読み込みエラー"), line, formatProcessingLocation());
}

// Test play reads still images whole and hands the bytes to the kit; an
// empty or unreadable file makes no graph.
int32_t graphFromMemory(const std::string& fullPath, int32_t file) {
  const int64_t size = fileSize(fullPath);
  if (size <= 0 || size > std::numeric_limits<int32_t>::max()) return -1;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (fileRead(bytes.data(), size, file) != size) return -1;
  return kitCreateGraphFromMemory(bytes.data(), bytes.size(), nullptr, 0, 1, 0);
}

// The files that made no graph while a FailedSourceMemo lives.
std::unordered_set<std::string> failedSources;
bool rememberingFailures = false;

int32_t failedSource(const std::string& fullPath) {
  if (rememberingFailures) failedSources.insert(fullPath);
  return -1;
}

// The graph of a file of the data folder, or -1 after the report.
int32_t graphFromFile(const std::string& name, const std::string& fullPath) {
  if (rememberingFailures && failedSources.contains(fullPath)) return -1;
  const int32_t file = staysInDataFolder(name) ? fileOpen(fullPath) : 0;
  if (file == 0) {
    reportMissingFile(name, fullPath);
    return failedSource(fullPath);
  }
  // The movie extensions are those of isMovieFileName: the kit plays
  // movies from their files.
  const int32_t graph =
      testPlay == 1 && !isMovieFileName(fullPath) ? graphFromMemory(fullPath, file) : kitLoadGraph(fullPath, 0);
  kitReleaseHandle(file);
  if (graph != -1) return graph;
  reportUnusableFile(fullPath);
  return failedSource(fullPath);
}

// Measures the graph and cuts its cells row by row from the top-left. A
// request for more divisions than pixels is reported and cut 1 x 1. A graph
// without a size (a capture not taken yet) gets no cells.
void cutImage(PictureImageEntry& entry) {
  entry.cutDivisionsX = entry.divisionsX;
  entry.cutDivisionsY = entry.divisionsY;
  int width = 0, height = 0;
  if (kitGetGraphSize(entry.graph, &width, &height) != 0) return;
  entry.imageWidth = width;
  entry.imageHeight = height;
  if (entry.divisionsX > width || entry.divisionsY > height) {
    reportError(true,
                formatMessage(translateUtf8(u"分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"),
                              entry.divisionsX, entry.divisionsY, width, height),
                formatProcessingLocation(), "");
    entry.cutDivisionsX = entry.cutDivisionsY = 1;
  }
  const int64_t across = entry.cutDivisionsX, down = entry.cutDivisionsY;
  entry.cellWidth = static_cast<int32_t>(width / std::max<int64_t>(across, 1));
  entry.cellHeight = static_cast<int32_t>(height / std::max<int64_t>(down, 1));
  entry.cells = cutGraphCells(entry.graph, across, down, entry.cellWidth, entry.cellHeight);
}

// What every load gives the picture, cached or private.
void takeImage(Picture& picture, const PictureImageEntry& entry) {
  picture.graphHandle = entry.graph;
  picture.cellHandles = entry.cells;
  picture.startCellWidth = picture.cellWidth;
  picture.startCellHeight = picture.cellHeight;
  picture.imageWidth = entry.imageWidth;
  picture.imageHeight = entry.imageHeight;
  picture.cellWidth = entry.cellWidth;
  picture.cellHeight = entry.cellHeight;
  picture.shapeKind = -1;
  picture.shapeFilled = 1;
  picture.divisionsX = entry.cutDivisionsX;
  picture.divisionsY = entry.cutDivisionsY;
}

// A new row's movie starts playing at the game's music volume.
void startMovieRow(Picture& picture, PictureImageEntry& entry, const std::string& fullPath) {
  picture.isVideo = isMovieFileName(fullPath) ? 1 : 0;
  const bool movie = kitPlayMovie(entry.graph, 1, 0) != -1;
  picture.videoLoop = -1;
  if (movie) {
    kitSeekMovie(entry.graph, 0);
    kitPlayMovie(entry.graph, 1, 0);
    kitSetMovieVolume(movieKitVolume(systemState.bgmVolume), entry.graph);
    picture.videoLoop = isLoopingMovieName(fullPath) ? 1 : 0;
    picture.videoPosition = 0;
    picture.videoPlaying = 1;
    picture.videoVolume = 100;
    picture.videoSpeed = 100;
  }
  entry.kind = (picture.isVideo == 1 ? 1 : 0) + (picture.videoLoop == 1 ? 2 : 0);
}

}  // namespace

void keepCellWithinCut(Picture& picture) {
  if (picture.cutActive == 0) return;
  picture.cellWidth = picture.startCellWidth = std::min(picture.cutWidth, picture.cellWidth);
  picture.cellHeight = picture.startCellHeight = std::min(picture.cutHeight, picture.cellHeight);
}

std::vector<int32_t> cutGraphCells(int32_t graph, int64_t across, int64_t down, int32_t cellWidth, int32_t cellHeight) {
  std::vector<int32_t> cells;
  if (across <= 0 || down <= 0) return cells;
  cells.reserve(static_cast<size_t>(across * down));
  for (int64_t r = 0; r < down; ++r) {
    for (int64_t c = 0; c < across; ++c)
      cells.push_back(kitDeriveGraph(static_cast<int>(c * cellWidth), static_cast<int>(r * cellHeight), cellWidth,
                                     cellHeight, graph));
  }
  return cells;
}

const int32_t* captureGraphOfKeyword(const std::string& sourceName) {
  if (sourceName == kScreenshotKeyword) return &systemState.screenCapture;
  if (sourceName == kMapScreenshotKeyword) return &systemState.mapCapture;
  return nullptr;
}

// A movie just shown plays at full video volume, scaled by the BGM volume.
int32_t movieKitVolume(int32_t percent) { return pictureMovieVolume(100, percent); }

FailedSourceMemo::FailedSourceMemo() : outermost_(!rememberingFailures) { rememberingFailures = true; }

FailedSourceMemo::~FailedSourceMemo() {
  if (!outermost_) return;
  rememberingFailures = false;
  failedSources.clear();
}

bool loadPictureSource(Picture& picture, int32_t divisionsX, int32_t divisionsY, const std::string& sourceName) {
  const std::string fullPath = dataPath + sourceName;
  const int32_t cached = pictureImageCache.findRow(sourceName, divisionsX, divisionsY);
  PictureImageEntry entry;
  if (cached >= 0) {
    entry = pictureImageCache.row(static_cast<size_t>(cached));
  } else {
    entry.imageName = sourceName;
    entry.divisionsX = divisionsX;
    entry.divisionsY = divisionsY;
    if (!sourceName.empty() && sourceName[0] == '<') {
      const int32_t* capture = captureGraphOfKeyword(sourceName);
      if (!capture) return false;
      entry.graph = *capture;
      entry.ownsGraph = 0;
    } else {
      entry.graph = graphFromFile(sourceName, fullPath);
      if (entry.graph == -1) return false;
    }
    startMovieRow(picture, entry, fullPath);
    cutImage(entry);
    pictureImageCache.appendRow(entry);
  }
  takeImage(picture, entry);
  picture.isVideo = entry.kind & 1;
  picture.videoLoop = (entry.kind >> 1) & 1;
  return true;
}

bool loadPictureSourceCopy(Picture& picture, int32_t divisionsX, int32_t divisionsY, const std::string& sourceName) {
  const std::string fullPath = dataPath + sourceName;
  PictureImageEntry entry;
  entry.divisionsX = divisionsX;
  entry.divisionsY = divisionsY;
  entry.graph = graphFromFile(sourceName, fullPath);
  if (entry.graph == -1) return false;
  cutImage(entry);
  takeImage(picture, entry);
  picture.isVideo = isMovieFileName(fullPath) ? 1 : 0;
  return true;
}
