// Saves and loads (probes) a game state with 10,000 variables and 1,000
// Changeable Database entries through real files in a scratch game folder;
// writes and reads the map section of a 500 x 500 map with 1,000 events;
// and saves and loads a game holding 1,000 shape and window pictures.
// A load applies the save to the running game, as the load command does
// (the database files read anew unless they are as the last read found them).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/archive_steps.h"
#include "app/subsystem_links.h"
#include "builder/database_writer.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/archive_reader.h"
#include "data/database_access.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "data/file_layer.h"
#include "data/game_basic_data.h"
#include "interpreter/event_interpreter.h"
#include "memcpy_reference.h"
#include "pictures/picture_list.h"
#include "platform/file_paths.h"
#include "platform/window.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/replay_recorder.h"
#include "state/save_file.h"
#include "state/save_file_names.h"
#include "state/save_to_slot.h"
#include "state/save_writes.h"
#include "state/save_buffer.h"
#include "state/variable_store.h"
#include "world/game_player.h"
#include "world/map_state.h"
#include "world/world_save_records.h"

namespace {

struct SaveFixture {
  std::string folder;

  SaveFixture() {
    // The map, hero and pictures reach a save through the links start-up
    // makes; without them no save is written.
    static const bool linked = (installSubsystemLinks(), true);
    (void)linked;
    folder = (std::filesystem::temp_directory_path() / ("kova_save_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    exeFolder = folder + "/";
    dataPath = exeFolder + "Data/";
    kitForgetPathCache();
    // As every start leaves the file layer, a game without archives too.
    closeArchiveLayer();
    applyArchiveSettings(exeFolder, "kova", "");
    setErrorReportHook([](const std::string&, const std::string&, const std::string&) {});
    gameBasicData.stringSettings.assign(40, std::string());
    gameBasicData.stringSettings[gameSetting::gameTitle] = "Bench";

    // What the benchmarks before left in the running game would be saved
    // and loaded too; each starts from a new game on a 640 x 480 screen.
    testPlay = 0;
    kitSetScreenMode(640, 480, 32, 60);
    screenWidth = 640;
    screenHeight = 480;
    screenScale = 1;
    screenState = ScreenState();
    systemState = SystemState();
    mainInterpreter = EventInterpreter();
    mapState = MapState();
    player = Game_Player();
    pictureList.clearPictures(true);
    replayRecorder = ReplayRecorder();

    // A load reads these two anew.
    Database system;
    for (int t = 0; t < 13; ++t)
      addDatabaseType(system, "t" + std::to_string(t), {"a"}, {1000}, {{"e", {t}, {}}});
    writeDatabaseFiles(dataPath, kSystemDatabaseStem, system, {}, nullptr);
    Database user;
    addDatabaseType(user, "items", {"a", "t"}, {1000, 2000}, {{"e", {1}, {"text"}}});
    writeDatabaseFiles(dataPath, kUserDatabaseStem, user, {}, nullptr);

    Database db;
    std::vector<DemoEntry> entries;
    for (int e = 0; e < 1000; ++e) entries.push_back({"Entry " + std::to_string(e), {e, e * 2, e * 3}, {"text"}});
    addDatabaseType(db, "party", {"a", "b", "c", "t"}, {1000, 1001, 1002, 2000}, entries);
    changeableDatabase = db;
    writeDatabaseFiles(dataPath, kChangeableDatabaseStem, changeableDatabase, {}, nullptr);
    changeableFileFormat = DatabaseFileFormat{true, 0xC2, true};

    variableStore = VariableStore();
    variableStore.variableSets.assign(1, std::vector<int32_t>(10000));
    for (int i = 0; i < 10000; ++i) variableStore.variableSets[0][static_cast<size_t>(i)] = i * 7;
    variableStore.stringVariables.assign(100, "a string variable");
    variableStore.linkedSystemState = &systemState;
  }
  ~SaveFixture() {
    setUseArchives(0);
    closeArchiveLayer();
    setErrorReportHook(nullptr);
    std::filesystem::remove_all(folder);
  }
};

// The yardstick: the size of the save in `slot` and a memcpy of that many
// bytes, timed in this run.
void reportSaveFileBesideMemcpy(benchmark::State& state, int slot) {
  std::string path;
  std::error_code sizeError;
  if (!saveFilePath(kDefaultSavePrefix, slot, path)) return;
  const auto bytes = std::filesystem::file_size(path, sizeError);
  if (sizeError) return;
  state.counters["save_kb"] = static_cast<double>(bytes) / 1024.0;
  state.counters["memcpy_ms"] = memcpySeconds(static_cast<size_t>(bytes)) * 1e3;
}

// The pause a save makes on the frame thread, by the wall clock: the file's
// bytes are built there, the write and the disk's sync run on the writer
// thread. Between saves the writer is waited for outside the timing, so
// every save finds it idle, as a game's saves seconds apart do; disk_ms is
// what that wait took.
void BM_SaveGameState(benchmark::State& state) {
  SaveFixture fixture;
  setSaveWritesInBackground(true);
  double diskSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!saveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("save failed");
    const auto queued = std::chrono::steady_clock::now();
    settleAllSaveWrites();
    diskSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - queued).count();
    state.SetIterationTime(std::chrono::duration<double>(queued - start).count());
  }
  setSaveWritesInBackground(false);
  if (state.iterations() > 0) state.counters["disk_ms"] = diskSeconds * 1e3 / static_cast<double>(state.iterations());
  reportSaveFileBesideMemcpy(state, 1);
}

// The same save written before saveToSlot returns, as tools and tests
// write: the pause the frame would make if it waited for the disk.
void BM_SaveGameStateWaitingForTheDisk(benchmark::State& state) {
  SaveFixture fixture;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!saveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("save failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_LoadGameState(benchmark::State& state) {
  SaveFixture fixture;
  if (!saveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("save failed");
  // A load that read the file but did not apply it would leave these empty.
  variableStore = VariableStore();
  changeableDatabase = Database();
  SaveManager first;
  if (!loadSaveFile(first, 1, true, false, kDefaultSavePrefix) || variableStore.variableSets.empty() ||
      variableStore.variableSets[0].size() < 10000 || variableStore.variableSets[0][9999] != 9999 * 7 ||
      getDatabaseDataCount(changeableDatabase, 0) < 1000)
    state.SkipWithError("the load did not bring the saved game back");
  // The fixture wrote the game's files a moment ago, too recently for a
  // later change to show in their times, so they would be read anew; a
  // game's files are older than that.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  for (auto _ : state) {
    SaveManager manager;
    if (!loadSaveFile(manager, 1, true, false, kDefaultSavePrefix)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(manager);
  }
  reportSaveFileBesideMemcpy(state, 1);
}

// 500 x 500 tiles on three layers and 1,000 events, each with a route.
MapState largeMap() {
  MapState map;
  map.mapId = 1;
  map.mapData.header.width = 500;
  map.mapData.header.height = 500;
  resetLayers(map.mapData);
  for (int i = 0; i < 1000; ++i) {
    Game_Event& event = map.events.emplace_back();
    event.id = i;
    event.graphicName = "chara.png";
    event.currentRoute.commands.assign(8, MoveCommand{1, {2, 3}, ""});
  }
  return map;
}

std::vector<uint8_t> writeLargeMap(const MapState& map) {
  beginSaveWrite(true);
  writeMapState(map);
  beginSaveWrite(false, saveBuffer.position);
  writeMapState(map);
  return saveBuffer.data;
}

void BM_SaveLargeMap(benchmark::State& state) {
  const MapState map = largeMap();
  for (auto _ : state) benchmark::DoNotOptimize(writeLargeMap(map));
}

void BM_LoadLargeMap(benchmark::State& state) {
  const std::vector<uint8_t> bytes = writeLargeMap(largeMap());
  for (auto _ : state) {
    beginSaveRead(bytes, saveFormatVersion);
    MapState read;
    if (!readMapState(read, false)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(read);
  }
}

// Shapes and windows only: no image file is read, so the times are the
// section's own.
void fillPictures() {
  pictureList.clearPictures(true);
  for (int32_t n = 1; n <= 1000; ++n) {
    Picture& p = pictureList.pictures.emplace_back();
    p.number = n;
    p.isWindow = 1;
    p.sourceName = n % 2 == 0 ? "<SQUARE>" : "<CIRCLE>FRAME";
    p.divisionsX = 40 + n % 50;
    p.divisionsY = 30 + n % 20;
    p.targetX = n % 640;
    p.targetY = n % 480;
    p.targetOpacity = 255;
    p.shapeKind = n % 2 == 0 ? 0 : 2;
    p.remainingFrames = -1;
    p.toneTarget = p.toneStart = 150 * 65536 + 100 * 256 + 100;
  }
  pictureList.rebuildPictureIndex();
}

void BM_SaveWithPictures(benchmark::State& state) {
  SaveFixture fixture;
  fillPictures();
  for (auto _ : state) {
    if (!saveToSlot(2, kDefaultSavePrefix)) state.SkipWithError("save failed");
  }
  pictureList.clearPictures(true);
}

void BM_LoadWithPictures(benchmark::State& state) {
  SaveFixture fixture;
  fillPictures();
  if (!saveToSlot(2, kDefaultSavePrefix)) state.SkipWithError("save failed");
  for (auto _ : state) {
    SaveManager manager;
    if (!loadSaveFile(manager, 2, false, false, kDefaultSavePrefix)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(manager);
  }
  pictureList.clearPictures(true);
}

}  // namespace

BENCHMARK(BM_SaveWithPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLargeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeMap)->Unit(benchmark::kMillisecond);
// Each save waits for the disk (in the loop or beside it): a fixed count
// keeps a repetition short and the figure alike alone and in a full pass.
BENCHMARK(BM_SaveGameState)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGameStateWaitingForTheDisk)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGameState)->Unit(benchmark::kMillisecond);
