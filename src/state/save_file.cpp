#include "state/save_file.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <span>
#include <system_error>

#include "core/error_report.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "core/text_encoding.h"
#include "core/text_helpers.h"
#include "data/common_events.h"
#include "data/crt_random.h"
#include "data/data_messages.h"
#include "data/database_files.h"
#include "data/database_names.h"
#include "data/database_save.h"
#include "data/file_layer.h"
#include "data/game_basic_data.h"
#include "data/scrambler.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "core/embedded_blocks.h"
#include "platform/clock.h"
#include "platform/file_paths.h"
#include "platform/files.h"
#include "platform/graph.h"
#include "platform/system.h"
#include "state/game_state_links.h"
#include "state/save_buffer.h"
#include "state/save_file_names.h"
#include "state/save_writes.h"
#include "state/saved_parts.h"
#include "state/screen_state.h"

namespace {

constexpr uint8_t kSaveMarker = 25;
constexpr uint8_t kUtf8Marker = 0x55;
constexpr int32_t kHeaderBytes = 20;
constexpr int32_t kMaxTrailingBytes = 200;
// A save is a few megabytes at most; anything near the int32 positions of
// the save buffer is not a save.
constexpr int64_t kMaxSaveBytes = int64_t{1} << 30;

int busyDepth = 0;
struct BusyScope {
  BusyScope() { ++busyDepth; }
  ~BusyScope() { --busyDepth; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

void reloadDatabasesFromFiles() {
  loadDatabases(false);
  buildDatabaseNameMaps();
}
SaveLoadDatabaseReload databaseReload = &reloadDatabasesFromFiles;
SaveFreeDiskBytes freeDiskBytes = &kitGetFreeDiskBytes;

// The save is lost to the player: reported whatever the caller asked,
// with the cause of its write's failure.
void reportSaveGivenUp(const std::string& path, int error) {
  reportError(false, saveGivenUpText(error), path, formatProcessingLocation());
}

// The folder the save goes to, or the nearest one above it that exists:
// its file system is the one that must hold the file, which need not be
// the game folder's (a save folder linked to another disk, say).
std::string nearestFolderOnDisk(const std::string& path) {
  std::string folder = kitResolvePath(path);
  for (;;) {
    const size_t slash = folder.size() > 1 ? folder.rfind('/', folder.size() - 2) : std::string::npos;
    if (slash == std::string::npos) return "/";
    folder.resize(slash + 1);
    if (kitIsFolder(folder)) return folder;
  }
}


const std::string& currentGameTitle() {
  static const std::string none;
  return gameBasicData.stringSettings.empty() ? none : gameBasicData.gameTitle();
}

void writeDatabaseSectionToBuffer(Database& database) {
  std::vector<uint8_t> section;
  databaseUsesSaveBuffer = 1;
  writeDatabaseSection(section, database);
  databaseUsesSaveBuffer = 0;
  saveWriteBytes(section.data(), static_cast<int32_t>(section.size()));
}

bool readDatabaseSectionFromBuffer(Database& database) {
  SaveSectionReader in;
  in.bytes = std::span<const uint8_t>(saveBuffer.data.data(), static_cast<size_t>(saveBuffer.size));
  in.position = static_cast<size_t>(std::max(0, saveBuffer.position));
  in.version = saveBuffer.version;
  in.utf8Strings = saveBuffer.utf8Strings != 0;
  databaseUsesSaveBuffer = 1;
  const bool ok = readChangeableDatabase(in, database);
  databaseUsesSaveBuffer = 0;
  saveBuffer.position = static_cast<int32_t>(std::min(in.position, static_cast<size_t>(saveBuffer.size)));
  if (in.overrun) saveBuffer.overrun = 1;
  return ok;
}

// The replay reader fills the global recorder; a snapshot's record is read
// through it without the running game's record changing.
bool readReplayInto(ReplayRecorder& target) {
  ReplayRecorder running = std::move(replayRecorder);
  replayRecorder = target;
  const bool ok = readReplayRecorder();
  target = std::move(replayRecorder);
  replayRecorder = std::move(running);
  return ok;
}

// False when a section has no owner to write it.
bool writeSections(SaveSnapshot& s) {
  saveBuffer.position = kHeaderBytes;
  saveWriteByte(kSaveMarker);
  writeSaveTitle();
  bool complete = writeSavedPart(savedMapPart, s.parts);
  writeSystemState(s.systemState);
  writeVariableStore(s.variables);
  complete = writeSavedPart(savedPlayerPart, s.parts) && complete;
  complete = writeSavedPart(savedPicturePart, s.parts) && complete;
  writeDatabaseSectionToBuffer(s.database);
  writeReplayRecorder();
  saveWriteByte(kSaveMarker);
  return complete;
}

bool readingStopped() { return saveBuffer.overrun != 0 || saveBuffer.unsupported != 0; }

// One section reader; a false result is damage even when the reader did
// not run past the end, unless it met something it cannot read yet.
template <typename Reader>
bool readStep(Reader reader) {
  if (readingStopped()) return false;
  if (!reader() && saveBuffer.unsupported == 0) saveBuffer.overrun = 1;
  return !readingStopped();
}

enum class ReadOutcome {
  ok,
  unreadable,        // too short for its own header or trailer: no message
  titleRefused,      // another game's or a newer save: renamed and reported
  damaged,           // marker or trailer wrong
  damagedSections,   // sections ran over, or too much is left
  checksumMismatch,
  unsupported,       // whole, but holds a part this player cannot read yet
};

// Where the check of the whole file read the variables, so the load that
// follows takes them from the checked snapshot instead of reading the same
// bytes again.
struct VariablesRange {
  int32_t start = -1;
  int32_t end = -1;
};

// The same for the Changeable Database, which also takes the game's
// database files: it is taken only while they are as the check found them.
struct DatabaseRange {
  int32_t start = -1;
  int32_t end = -1;
  ChangeableReadInputs inputs;
};

struct StagedRanges {
  VariablesRange variables;
  DatabaseRange database;
};

bool readStagedState(SaveSnapshot& s, StagedRanges& ranges);
bool applyLiveState(SaveSnapshot& s, const StagedRanges* staged);

struct ReadResult {
  ReadOutcome outcome = ReadOutcome::unreadable;
  StagedRanges ranges;
  std::vector<uint8_t> plain;  // the unscrambled file
  int32_t sectionStart = 0;
  int16_t version = 0;
  bool utf8 = true;
};

// The sections after a part that cannot be read yet cannot be found, so a
// file stopped there proves itself whole by its checksum alone: the sum of
// its bytes up to one of the places its trailer may stand.
bool checksumFitsATrailer(std::span<const uint8_t> plain, uint8_t checksum) {
  size_t end = plain.size();
  uint8_t sum = dataChecksum(plain, kHeaderBytes, end);
  for (int32_t after = 0; after < kMaxTrailingBytes && end > static_cast<size_t>(kHeaderBytes) + 1; ++after, --end) {
    if (plain[end - 1] == kSaveMarker && sum == checksum) return true;
    sum = static_cast<uint8_t>(sum - plain[end - 1]);
  }
  return false;
}

// Checks the whole file into `target`. The save buffer is released when it
// returns.
ReadResult readSaveImage(SaveManager& manager, std::vector<uint8_t> bytes, SaveSnapshot& target) {
  ReadResult result;
  struct Release {
    ~Release() {
      saveBuffer.data.clear();
      saveBuffer.data.shrink_to_fit();
      saveBuffer.size = 0;
      saveBuffer.position = 0;
    }
  } release;

  if (bytes.size() < static_cast<size_t>(kHeaderBytes + 1)) return result;
  const uint8_t seeds[3] = {bytes[0], bytes[3], bytes[9]};
  const uint8_t checksum = bytes[2];
  scrambleDataFile(bytes, kHeaderBytes, bytes.size(), 3, seeds, 0, nullptr, manager.currentFileName);
  result.utf8 = bytes[6] == kUtf8Marker;
  beginSaveRead(std::move(bytes), 0, result.utf8);
  saveBuffer.position = kHeaderBytes;

  uint8_t marker = 0;
  if (!saveReadByte(marker)) return result;
  if (marker != kSaveMarker) {
    result.outcome = ReadOutcome::damaged;
    return result;
  }
  if (!checkSaveTitle(manager)) {
    result.outcome = saveBuffer.overrun ? ReadOutcome::unreadable : ReadOutcome::titleRefused;
    return result;
  }
  result.sectionStart = saveBuffer.position;
  result.version = saveBuffer.version;
  // No interpreter counts as running across a load, of any kind: a load
  // that replaces the game frees the events the pointer leads into, and the
  // interpreter names itself again before its next command.
  screenState.runningInterpreter = nullptr;

  const bool scrambled = seeds[0] != 0 || seeds[1] != 0 || seeds[2] != 0;
  readStagedState(target, result.ranges);
  if (saveBuffer.unsupported) {
    const bool whole = !scrambled || checksumFitsATrailer(saveBuffer.data, checksum);
    result.outcome = whole ? ReadOutcome::unsupported : ReadOutcome::checksumMismatch;
    return result;
  }
  if (saveBuffer.overrun || saveBuffer.position < saveBuffer.size - kMaxTrailingBytes) {
    result.outcome = ReadOutcome::damagedSections;
    return result;
  }
  uint8_t trailer = 0;
  if (!saveReadByte(trailer)) {
    result.outcome = ReadOutcome::unreadable;
    return result;
  }
  if (trailer != kSaveMarker) {
    result.outcome = ReadOutcome::damaged;
    return result;
  }
  if (scrambled && dataChecksum(saveBuffer.data, kHeaderBytes, static_cast<size_t>(saveBuffer.position)) != checksum) {
    result.outcome = ReadOutcome::checksumMismatch;
    return result;
  }
  result.outcome = ReadOutcome::ok;
  result.plain = std::move(saveBuffer.data);
  return result;
}

// The file stays where it is: a later version of the player reads it.
void reportUnsupportedSave(const std::string& path) {
  reportError(true, translateUtf8(u"【セーブエラー】"),
              translateUtf8(u"このセーブデータには、このバージョンのプレイヤーではまだ読み込めない内容が含まれています。ファイルはそのまま残しました"),
              path);
}

// A load asked for by the game that found no file, or one it could not read.
void reportUnloadableSave(const std::string& path) {
  reportError(true, translateUtf8(u"【セーブエラー】"),
              formatMessage(translateUtf8(u"セーブデータ「%s」をロードできませんでした（ファイルがないか、読み込めません）"), path),
              formatProcessingLocation());
}

void reportDamagedSave(const std::string& path, ReadOutcome outcome) {
  renameUnusableSaveFile(path, ".broken");
  if (outcome == ReadOutcome::checksumMismatch) {
    reportError(true, dataMessageFileTampered(path), "", "");
    return;
  }
  reportError(true, translateUtf8(u"セーブデータが破損しています、.brokenファイルに置き換えました"),
              outcome == ReadOutcome::damagedSections ? path : std::string(), "");
}

}  // namespace

bool saveFileBusy() { return busyDepth > 0; }

void setSaveFreeDiskBytes(SaveFreeDiskBytes source) { freeDiskBytes = source != nullptr ? source : &kitGetFreeDiskBytes; }

void setSaveLoadDatabaseReload(SaveLoadDatabaseReload reload) {
  databaseReload = reload != nullptr ? reload : &reloadDatabasesFromFiles;
}

bool writeSaveTitle() {
  saveWriteText16(currentGameTitle());
  saveBuffer.version = saveFormatVersion;
  saveWriteInt16(saveFormatVersion);
  return true;
}

bool checkSaveTitle(SaveManager& manager) {
  int16_t length = 0;
  if (!saveReadInt16(length)) return false;
  if (length < 0 || saveBuffer.position + length > saveBuffer.size) {
    saveBuffer.overrun = 1;
    return false;
  }
  const char* start = reinterpret_cast<const char*>(saveBuffer.data.data() + saveBuffer.position);
  std::string title(start, strnlen(start, static_cast<size_t>(length)));
  if (saveBuffer.utf8Strings == 0) title = codePageToUtf8KeepingBlocks(title, gameLocaleName());
  saveBuffer.position += length;
  int16_t version = 0;
  if (!saveReadInt16(version)) return false;
  saveBuffer.version = version;

  const bool sameGame = title == currentGameTitle();
  if (sameGame && version <= saveFormatVersion) return true;

  std::string renamed = renameUnusableSaveFile(manager.currentFileName, ".anotherGame");
  if (renamed.empty()) renamed = manager.currentFileName;
  const std::string line3 = formatMessage(translateUtf8(u"ファイル 「%s」 を削除して下さい"), renamed);
  if (sameGame) {
    reportError(true, translateUtf8(u"【セーブエラー】"),
                translateUtf8(u"新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めないためセーブファイル名を変更します。"),
                line3);
  } else {
    reportError(true, translateUtf8(u"【セーブエラー】"),
                formatMessage(translateUtf8(u"異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します"),
                              title),
                line3);
  }
  return false;
}

std::vector<uint8_t> buildSaveFileBytes(SaveSnapshot& snapshot, uint32_t seedTime) {
  BusyScope busy;
  beginSaveWrite(true);
  if (!writeSections(snapshot)) {
    saveBuffer.countOnly = 0;
    saveBuffer.position = 0;
    return {};
  }
  const int32_t length = saveBuffer.position;
  beginSaveWrite(false, length + 100);
  writeSections(snapshot);
  snapshot.systemState.heldSaveData = 1;
  std::vector<uint8_t> bytes = std::move(saveBuffer.data);
  saveBuffer.data.clear();
  saveBuffer.countOnly = 0;
  saveBuffer.position = 0;
  bytes.resize(static_cast<size_t>(length));

  CrtRandom generator;
  generator.seed(seedTime);
  uint8_t seeds[3];
  for (auto& seed : seeds) seed = static_cast<uint8_t>(generator.next() >> 4);
  if (seeds[0] == 0 && seeds[1] == 0 && seeds[2] == 0) {
    for (auto& seed : seeds) seed = static_cast<uint8_t>(generator.next() >> 4);
  }
  uint8_t checks[3] = {0, 0, 0};
  // All-zero seeds store the file plain and leave the checksum 0.
  scrambleDataFile(bytes, kHeaderBytes, bytes.size(), 3, seeds, -1, checks, std::string());
  for (int i = 0; i < kHeaderBytes; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(generator.next() >> 8);
  bytes[0] = seeds[0];
  bytes[3] = seeds[1];
  bytes[9] = seeds[2];
  bytes[2] = checks[0];
  bytes[8] = checks[2];
  bytes[6] = kUtf8Marker;
  return bytes;
}

bool writeSaveFile(SaveManager& manager, bool showErrors, const std::string& path) {
  SaveSnapshot& snapshot = manager.snapshots[path];
  snapshot.writeUnderWay = 0;
  std::vector<uint8_t> bytes = buildSaveFileBytes(snapshot, static_cast<uint32_t>(kitGetWallSeconds()));
  if (bytes.empty()) return false;
  snapshot.fileBytes = static_cast<int64_t>(bytes.size());

  std::string relative = replaceAll(path, exeFolder, "");
  createPathFolders(exeFolder, relative);

  const int64_t freeBytes = freeDiskBytes(nearestFolderOnDisk(path));
  if (freeBytes >= 0 && freeBytes < static_cast<int64_t>(bytes.size()) - 200) {
    // Refused before its write, it is kept as one refused at its write.
    if (!keepRefusedSaveOrGiveItUp(manager, path)) {
      reportSaveGivenUp(path, ENOSPC);
    } else if (showErrors) {
      // Said as a write that ran out of space says it, naming the save.
      reportError(false, saveFailureText(ENOSPC), path, formatProcessingLocation());
    }
    return false;
  }
  if (saveWritesInBackground()) {
    // The disk's sync takes milliseconds; the frame goes on meanwhile, and
    // the marks below are set, and the snapshot counts as held by its file,
    // when the writer has finished.
    snapshot.writeUnderWay = queueSaveWrite(manager, path, std::move(bytes), showErrors);
    return snapshot.writeUnderWay != 0;
  }
  int error = 0;
  if (!kitWriteFileSafely(path, bytes, &error)) {
    if (!keepRefusedSaveOrGiveItUp(manager, path)) {
      reportSaveGivenUp(path, error);
    } else if (showErrors) {
      reportError(false, saveFailureText(error), path, formatProcessingLocation());
    }
    return false;
  }
  manager.loadedPaths[path] = 1;
  manager.missingPaths[path] = 0;
  manager.dirtyPaths[path] = 0;
  manager.unsupportedPaths.erase(path);
  snapshot.fileHoldsIt = true;
  snapshot.diskRefused = false;
  return true;
}

bool loadSaveFile(SaveManager& manager, int32_t slot, bool apply, bool replay, const std::string& prefix) {
  std::string path;
  // A negative slot names no file; neither does a prefix leaving the game.
  if (slot < 0 || !saveFilePath(prefix, slot, path)) return false;
  // A save still being written is what this path holds for the game.
  settleSaveWrites(path);
  if (!apply && !replay) {
    if (manager.loadedPaths[path] == 1) return true;
    if (manager.missingPaths[path] == 1) return false;
    if (manager.unsupportedPaths[path] == 1) return false;
  }

  manager.currentFileName = path;
  std::vector<uint8_t> bytes;
  const auto refused = manager.snapshots.find(path);
  bool fromCache = false;
  if (refused != manager.snapshots.end() && refused->second.diskRefused) {
    // The file holds an older save or none: the save the player made is
    // read from the image it would have written.
    bytes = buildSaveFileBytes(refused->second, static_cast<uint32_t>(kitGetWallSeconds()));
    fromCache = !bytes.empty();
  }
  if (bytes.empty()) {
    std::unique_ptr<FileStream> stream = openFileStream(path);
    if (!stream) {
      manager.missingPaths[path] = 1;
      if (apply || replay) reportUnloadableSave(path);
      return false;
    }
    manager.missingPaths[path] = 0;
    const int64_t size = stream->size();
    bool whole = size >= 0 && size <= kMaxSaveBytes;
    if (whole) {
      bytes.resize(static_cast<size_t>(size));
      whole = size == 0 || stream->read(bytes.data(), size) == size;
    }
    if (!whole) {
      if (apply || replay) reportUnloadableSave(path);
      return false;
    }
  }

  SaveSnapshot staged;
  ReadResult read;
  {
    BusyScope busy;
    read = readSaveImage(manager, std::move(bytes), staged);
  }
  if (read.outcome != ReadOutcome::ok) {
    // What the cache held for this path is no longer what the file holds.
    manager.snapshots[path] = SaveSnapshot();
    manager.loadedPaths[path] = 0;
    noteCachedTextsChanged(manager);
    if (read.outcome == ReadOutcome::damaged || read.outcome == ReadOutcome::damagedSections ||
        read.outcome == ReadOutcome::checksumMismatch) {
      reportDamagedSave(path, read.outcome);
    } else if (read.outcome == ReadOutcome::unsupported) {
      manager.unsupportedPaths[path] = 1;
      reportUnsupportedSave(path);
    } else if (read.outcome == ReadOutcome::unreadable && (apply || replay)) {
      reportUnloadableSave(path);
    }
    return false;
  }
  manager.unsupportedPaths.erase(path);
  staged.systemState.heldSaveData = 1;
  staged.relink();

  if (apply) {
    if (staged.database.types.empty()) {
      // A save made by a write-to-save command holds no Changeable
      // Database: no game can go on from it, so the running one does.
      reportError(true, translateUtf8(u"マップならびに可変DB情報が保存されていないセーブデータはロードできません"), path,
                  formatProcessingLocation());
      return false;
    }
    // A part the running game cannot take (a map whose file no longer
    // reads) would leave it half replaced; the running game goes on.
    if (!livePartsCanTake(staged.parts)) return false;
    clearLiveSavedPart(savedMapPart);
    runLink(gameStateLinks.clearParallelCommonEvents);
    {
      BusyScope busy;
      beginSaveRead(std::move(read.plain), read.version, read.utf8);
      saveBuffer.position = read.sectionStart;
      applyLiveState(staged, &read.ranges);
      saveBuffer.data.clear();
      saveBuffer.data.shrink_to_fit();
      saveBuffer.size = 0;
      saveBuffer.position = 0;
    }
    systemState.lastSaveSlot = slot;
    clearSaveManager(manager);
    return true;
  }

  staged.fileBytes = static_cast<int64_t>(read.plain.size());
  staged.fileHoldsIt = !fromCache;
  staged.diskRefused = fromCache;
  SaveSnapshot& cached = manager.snapshots[path];
  cached = std::move(staged);
  manager.loadedPaths[path] = 1;
  noteCachedTextsChanged(manager);
  if (replay) {
    screenState.sceneState = 0;
    replayPlayback = 1;
    replayFinished = 0;
    replayRecorder = cached.replay;
  }
  // Probes of save after save would each keep a whole game in memory.
  trimSaveCache(manager, path);
  return true;
}

bool applyGameState(SaveSnapshot& s, bool apply) {
  if (!apply) {
    StagedRanges unused;
    return readStagedState(s, unused);
  }
  return applyLiveState(s, nullptr);
}

namespace {

bool readStagedState(SaveSnapshot& s, StagedRanges& ranges) {
  VariablesRange& variables = ranges.variables;
  s.parts = makeEmptySavedParts();
  readStep([&] { return readSavedPart(savedMapPart, s.parts); }) &&
      readStep([&] { return readSystemState(s.systemState); }) &&
      readStep([&] {
        variables.start = saveBuffer.position;
        const bool ok = readVariableStore(s.variables, false);
        variables.end = ok && !readingStopped() ? saveBuffer.position : -1;
        return ok;
      }) &&
      readStep([&] { return readSavedPart(savedPlayerPart, s.parts); }) &&
      readStep([&] { return readSavedPart(savedPicturePart, s.parts); }) &&
      readStep([&] {
        DatabaseRange& database = ranges.database;
        database.start = saveBuffer.position;
        const bool ok = readDatabaseSectionFromBuffer(s.database);
        database.end = ok && !readingStopped() ? saveBuffer.position : -1;
        database.inputs = changeableReadInputs();
        return ok;
      }) &&
      readStep([&] { return readReplayInto(s.replay); });
  s.relink();
  return true;
}

// `staged`: where readStagedState found the variables and the Changeable
// Database of `s` in the same bytes; they are then taken, not read again.
bool applyLiveState(SaveSnapshot& s, const StagedRanges* staged) {
  runLink(gameStateLinks.stopMusic);
  runLink(gameStateLinks.releaseGraphics);
  kitDeleteAllGraphs(0);
  screenState.createTransitionBuffers();
  screenState.stateReplaced = 1;
  clearLiveSavedPart(savedMapPart);
  runLink(gameStateLinks.resetFonts);
  runLink(gameStateLinks.clearFontCache);

  systemState = SystemState();
  variableStore = VariableStore();
  clearLiveSavedPart(savedPlayerPart);
  changeableDatabase = Database();
  clearLiveSavedPart(savedPicturePart);

  if (testPlay != 0) {
    // The author may have edited the common events since the save. Files
    // inserted since are gone with the reloaded list.
    importedCommonFiles.clear();
    if (commonEvents.empty()) commonEvents.resize(1);
    loadCommonEvents("BasicData/CommonEvent.dat");
    rebuildCommonEventIndexByName();
  }

  const int32_t level = std::clamp(systemState.frameSkipLevel, 0, 2);
  gameIniSettings.frameSkip = level;
  systemState.drawRateFactor = drawRateOfFrameSkip(level);

  // What the sound manager listed goes before the loaded state brings its
  // own sounds; the items are those of the state just made.
  runLink(gameStateLinks.releaseListedSound, 0, systemState.bgmItem);
  runLink(gameStateLinks.releaseListedSound, 1, systemState.bgsItem);
  runLink(gameStateLinks.clearPlayingSounds);

  databaseReload();

  readStep([] { return readLiveSavedPart(savedMapPart); }) && readStep([] { return readSystemState(systemState); }) &&
      readStep([&] {
        // The same bytes where the check read them: the values it read are
        // what a second read would give, the running game's own having been
        // dropped above.
        const VariablesRange* range = staged ? &staged->variables : nullptr;
        if (range && range->end >= 0 && range->start == saveBuffer.position)
          return takeVariableStore(variableStore, std::move(s.variables), range->end);
        return readVariableStore(variableStore, true);
      });
  variableStore.linkedSystemState = &systemState;
  readStep([] { return readLiveSavedPart(savedPlayerPart); }) &&
      readStep([] { return readLiveSavedPart(savedPicturePart); }) &&
      readStep([&] {
        // The database files were read again above: the check's database
        // is what a second read would give while they are as it found them.
        const DatabaseRange* range = staged ? &staged->database : nullptr;
        if (range && range->end >= 0 && range->start == saveBuffer.position &&
            range->inputs == changeableReadInputs()) {
          noteDatabaseChange();
          changeableDatabase = std::move(s.database);
          saveBuffer.position = range->end;
          return true;
        }
        return readDatabaseSectionFromBuffer(changeableDatabase);
      });
  changeableDatabase.kind = kChangeableDatabase;
  linkDatabases();
  runLink(gameStateLinks.prepareCommonEvents);

  runLink(gameStateLinks.requestMapRefresh);
  runLink(gameStateLinks.setHeroAttachedGraphic, static_cast<uint8_t>(systemState.heroAttachedGraphic & 0xFF));
  screenState.loadTransitionRule(systemState.transitionRule, systemState.transitionValue, systemState.transitionFlag);
  for (size_t slot = 0; slot < systemState.fontSlotNames.size(); ++slot) {
    runLink(gameStateLinks.setFontSlot, static_cast<int32_t>(slot), systemState.fontSlotNames[slot]);
  }
  if (testPlay == 0) screenState.titleBarMode = -10;
  readStep([] { return readReplayRecorder(); });
  return true;
}

}  // namespace
