// Every reader against every cut of its files: a truncated copy must be
// refused (with its report) and must never read outside the file. Run under
// AddressSanitizer and UBSan to check the second half.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "builder/common_event_writer.h"
#include "builder/event_writer.h"
#include "builder/game_dat_writer.h"
#include "builder/map_writer.h"
#include "builder/tile_set_writer.h"
#include "data/common_events.h"
#include "data/file_layer.h"
#include "data/game_basic_data.h"
#include "data/map_data.h"
#include "data/tile_sets.h"
#include "data_test_support.h"

namespace {

// Serves one path from memory through the file layer's archive seam, so
// thousands of cuts need no disk writes.
class MemoryStream final : public FileStream {
 public:
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Copies at most the bytes left. A read that gets nothing sets atEnd, so reading exactly to the
  // end leaves atEnd false until the next read.
  int64_t read(void* buffer, int64_t count) override {
    int64_t n = std::min<int64_t>(count, size() - position_);
    if (n <= 0) {
      atEnd_ = true;
      return 0;
    }
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  // Origin 0 counts from the start, 1 from the current position, and anything else from the end.
  // The result is clamped to 0..size, atEnd is cleared, and 0 is always returned.
  int seek(int64_t offset, int origin) override {
    int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size();
    position_ = std::clamp<int64_t>(base + offset, 0, size());
    atEnd_ = false;
    return 0;
  }
  int64_t tell() const override { return position_; }
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
  bool atEnd() const override { return atEnd_; }
  bool isArchiveMember() const override { return true; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
  bool atEnd_ = false;
};

struct ServedFile {
  std::string path;
  std::vector<uint8_t> bytes;
};
// Shared by the opener and the tests: each cut replaces it and TearDown empties it.
ServedFile servedFile;

// Only the exact served path opens. Each open copies the bytes into a new stream at position 0, so
// every load starts fresh.
std::unique_ptr<FileStream> serveFromMemory(const std::string& path) {
  if (path != servedFile.path) return nullptr;
  return std::make_unique<MemoryStream>(servedFile.bytes);
}

class DamagedFilesTest : public DataFileTest {
 protected:
  void SetUp() override {
    DataFileTest::SetUp();
    // Routes opens through the archive seam so reads come from servedFile instead of disk.
    setArchiveStreamOpener(serveFromMemory);
  }
  void TearDown() override {
    setArchiveStreamOpener(nullptr);
    servedFile = {};
    DataFileTest::TearDown();
  }

  // Serves every strict prefix of `file` at `path` and runs `load` on it,
  // which must report failure; the whole file must load.
  void everyCut(const std::string& path, const std::vector<uint8_t>& file, const std::function<bool()>& load) {
    // Lengths run from 0 up to and including the full size, and only the last one must load. Cuts
    // of ten bytes or fewer may fail without a message.
    for (size_t length = 0; length <= file.size(); ++length) {
      servedFile = {path, std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length))};
      CaughtMessages::get().clear();
      bool loaded = load();
      if (length == file.size()) {
        EXPECT_TRUE(loaded) << path;
      } else {
        EXPECT_FALSE(loaded) << path << " cut at " << length;
        // A scrambled cut may still be caught by the checksum; either way
        // the failure is shown or reported.
        EXPECT_FALSE(quiet() && length > 10) << path << " cut at " << length;
      }
    }
  }
};

// Includes a move route whose commands carry numbers and text, or neither, so cuts also fall
// inside those parts.
CommandList someCommands() {
  EventCommand moving = makeCommand(201, {1, 2}, 1, {"walk"});
  MoveRoute route;
  route.commands = {MoveCommand{1, {2}, "t"}, MoveCommand{4, {}, ""}};
  moving.moveRoute.push_back(route);
  return {makeCommand(101, {}, 0, {"テキスト"}), moving, makeCommand(kEndOfListCode)};
}

TEST_F(DamagedFilesTest, GameDat) {
  GameBasicData data;
  // A non-empty string setting, so the file holds a string to cut through.
  data.stringSettings[gameSetting::spreadText] = "abc";
  for (bool scrambled : {false, true}) {
    GameDatOptions options;
    options.scrambled = scrambled;
    std::string path = dataPath + "BasicData/Game.dat";
    everyCut(path, buildGameDat(data, options), [&] {
      GameBasicData read;
      return loadGameBasicData(path, true, read) == 1;
    });
  }
}

TEST_F(DamagedFilesTest, MapFile) {
  MapData map;
  map.header.width = 3;
  map.header.height = 2;
  resetLayers(map);
  MapEventData event;
  event.id = 3;
  event.pages[0].commands = someCommands();
  event.pages[0].moveSettings.commands = {MoveCommand{2, {1}, "x"}};
  event.pages.push_back(event.pages[0]);
  // Two events of two pages each, written with and without tiles, plain and scrambled: four files
  // in all.
  map.events = {event, event};
  for (bool scrambled : {false, true}) {
    for (bool tiles : {true, false}) {
      MapFileOptions options;
      options.scrambled = scrambled;
      options.storeTiles = tiles;
      everyCut(dataPath + "MapData/Cut.mps", buildMapFile(map, options), [&] {
        MapData read;
        return loadMap(read, "MapData/Cut.mps");
      });
    }
  }
}

TEST_F(DamagedFilesTest, CommonEventFiles) {
  CommonEvent event;
  event.commands = someCommands();
  event.extraBytes = {1, 2};
  event.choiceTexts[1] = {"a", "b"};
  event.choiceValues[1] = {1, 2};
  for (bool scrambled : {false, true}) {
    CommonEventFileOptions options;
    options.scrambled = scrambled;
    everyCut(dataPath + "BasicData/CommonEvent.dat", buildCommonEventFile({event, event}, options), [&] {
      std::vector<CommonEvent> read;
      return loadCommonEvents("BasicData/CommonEvent.dat", read) == 1;
    });
  }
  std::vector<uint8_t> import = buildCommonImportFile({event});
  // importCommonEventFile returns a count rather than a bool, so this loop is written out: each
  // cut must return -1 and the full file 1.
  for (size_t length = 0; length <= import.size(); ++length) {
    servedFile = {exeFolder + "cut.common",
                  std::vector<uint8_t>(import.begin(), import.begin() + static_cast<std::ptrdiff_t>(length))};
    std::vector<CommonEvent> read(1);
    EXPECT_EQ(importCommonEventFile("cut.common", 0, read), length == import.size() ? 1 : -1) << length;
  }
}

TEST_F(DamagedFilesTest, TileSetFile) {
  TileSet tileSet;
  tileSet.name = "cut";
  tileSet.imageNames[3] = "x.png";
  // File versions 1 and 4, each written plain and scrambled.
  for (int version : {1, 4}) {
    for (bool scrambled : {false, true}) {
      TileSetFileOptions options;
      options.version = version;
      options.scrambled = scrambled;
      everyCut(dataPath + "BasicData/TileSetData.dat", buildTileSetFile({tileSet, tileSet}, options), [&] {
        std::vector<TileSet> read;
        return loadTileSets(read) == 1;
      });
    }
  }
}

}  // namespace
