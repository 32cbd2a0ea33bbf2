#include "app/startup.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <new>
#include <utility>

#include "app/archive_steps.h"
#include "app/command_line.h"
#include "app/debug_window.h"
#include "app/frame_counters.h"
#include "app/game_ini.h"
#include "app/game_ini_file.h"
#include "app/run_game.h"
#include "app/screen_setup.h"
#include "app/title_bar.h"
#include "app/title_pass.h"
#include "app/utf8_cut.h"
#include "app/window_title.h"
#include "core/error_report.h"
#include "core/frame_timing.h"
#include "core/exit_status.h"
#include "core/globals.h"
#include "core/random.h"
#include "core/screen_geometry.h"
#include "data/database_files.h"
#include "data/database_names.h"
#include "data/file_layer.h"
#include "data/game_basic_data.h"
#include "data/game_data_location.h"
#include "i18n/format_message.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "media/choice_window.h"
#include "media/message_window.h"
#include "media/midi_player.h"
#include "media/midi_startup.h"
#include "net/net_download_apply.h"
#include "platform/clock.h"
#include "platform/display_contact.h"
#include "platform/display_key.h"
#include "platform/end_signals.h"
#include "platform/file_paths.h"
#include "platform/file_search.h"
#include "platform/font_faces.h"
#include "platform/handles.h"
#include "platform/log.h"
#include "platform/sdl_library.h"
#include "platform/sound_device.h"
#include "platform/system.h"
#include "platform/window.h"
#include "state/system_state.h"
#include "world/game_event.h"
#include "world/map_scene.h"

int32_t posErrorStopMarker = 0;
int32_t midiEnabled = 0;
int32_t firstPass = 0;
std::array<int32_t, 4> monitorRect{};
uintptr_t mainWindow = 0;
int32_t drawFilterMode = 0;
int32_t alwaysRunSetting = 0;
std::vector<std::string> privateFonts;
std::vector<std::string> preloadedArchives;

int32_t countPrivateFonts() { return static_cast<int32_t>(privateFonts.size()); }

void clearPrivateFonts() { privateFonts.clear(); }

int kitColourDepthForDesktop(int desktopDepth) { return desktopDepth == 16 ? 16 : 32; }

namespace {

void showStartupError(const std::string& text) {
  // The game-data messages keep their untranslated title.
  kitShowMessageBox("Error!", text, KitMessageBoxKind::Error);
}

std::string withTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The game-folder test: a data folder, an archive or a key file.
bool holdsGame(const std::string& folder) {
  const std::string f = withTrailingSlash(folder);
  if (kitIsFolder(f + dataFolderName)) return true;
  std::string archive = f + dataFolderName.substr(0, dataFolderName.size() - 1) + archiveExtension;
  if (kitPathExists(archive)) return true;
  for (const std::string& keyFile : listedKeyFileCandidates(f))
    if (kitPathExists(keyFile)) return true;
  return false;
}

std::vector<std::string> listFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  KitFindData info;
  int32_t search = kitPlatformFindFirst(folder + pattern, info);
  if (search == -1) return names;
  do {
    if (!info.isFolder) names.push_back(info.name);
  } while (kitPlatformFindNext(search, info) == 0);
  kitPlatformFindClose(search);
  return names;
}

// A data folder holding archives: every archive must be of one variant.
// The variant's probe code, 0 when there are none, -1 after a message.
int probeArchivesInDataFolder() {
  int remembered = 0;
  std::string rememberedName;
  for (const std::string& name : listFiles(dataPath, "*" + archiveExtension)) {
    const int code = probeGameArchive(dataPath + name);
    if (code == -2) continue;
    if (code >= 10 && code <= 1999) {
      if (remembered == 0) {
        remembered = code;
        rememberedName = name;
      } else if (remembered != code) {
        showStartupError(formatMessage(
            translateUtf8("以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデー"
                          "タを読み込むことはできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s"),
            rememberedName, name));
        return -1;
      }
    } else if (code == -3) {
      showStartupError(formatMessage(
          translateUtf8("以下の暗号化データは、現在の Game.exe では\r\n動作させられない未知のバージョンのため読み込め"
                        "ません。\r\n起動を中断します。\r\n\r\n %s"),
          name));
      return -1;
    } else if (code == 9) {
      showStartupError(formatMessage(
          translateUtf8("以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n起動を"
                        "中断します。\r\n\r\n %s"),
          name));
      return -1;
    }
  }
  return remembered;
}

// Finds the game's data and hands the archive settings to the file layer.
bool locateData() {
  std::string keyString = locateGameData(exeFolder, archiveExtension);
  const std::string archivePath =
      exeFolder + dataFolderName.substr(0, dataFolderName.size() - 1) + archiveExtension;
  int code = probeGameArchive(archivePath);
  if (code == -1) {
    showStartupError(formatMessage(
        translateUtf8("以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s"),
        exeFolder + dataFolderName));
    return false;
  }
  if (code == -3) {
    showStartupError(formatMessage(
        translateUtf8("以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s"), archivePath));
    return false;
  }
  if (code == 0) {
    // A key file inside the data folder may name the extension of the
    // archives kept there; its key string is not used.
    locateGameData(dataPath, archiveExtension);
    code = probeArchivesInDataFolder();
    if (code < 0) return false;
  }
  if (code == -2 || code == 9) {
    showStartupError(formatMessage(
        translateUtf8("以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでした。起"
                      "動を中止します。\r\n\r\n %s"),
        archivePath));
    return false;
  }
  if (code >= 10 && code <= 12) keyString = variantKeyString(code);

  applyArchiveSettings(exeFolder, archiveExtension.size() > 1 ? archiveExtension.substr(1) : archiveExtension,
                       keyString);

  // The file layer holds its own copy; this one must not linger in memory.
  if (!keyString.empty()) explicit_bzero(keyString.data(), keyString.size());
  return true;
}

ScreenSettingsFromGame screenSettingsOfGame() {
  ScreenSettingsFromGame s;
  s.tileSizeSetting = gameBasicData.tileSizeSetting();
  s.screenWidthSetting = static_cast<int16_t>(gameBasicData.screenWidthSetting());
  s.screenHeightSetting = static_cast<int16_t>(gameBasicData.screenHeightSetting());
  s.customScreenSize = gameBasicData.customScreenSize();
  s.frameRate = gameBasicData.frameRate();
  return s;
}

void registerFonts(const std::string& folder, const std::string& prefix) {
  // The plain listing sees the fonts on disk, the file layer's listing those
  // packed in an archive; a name in both is one font, served as the file
  // layer's priority says. Plain names go first: they open with the disk's
  // letter case.
  std::vector<std::string> names;
  auto addName = [&names](const std::string& name) {
    auto sameName = [&name](const std::string& other) {
      return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
    };
    if (std::none_of(names.begin(), names.end(), sameName)) names.push_back(name);
  };
  for (const char* pattern : {"*.ttf", "*.ttc"}) {
    for (const std::string& name : listFiles(folder, pattern)) addName(name);
    KitFindData info;
    const int32_t search = fileFindFirst(folder + pattern, info);
    if (search != -1) {
      do {
        if (!info.isFolder) addName(info.name);
      } while (fileFindNext(search, info) == 0);
      fileFindClose(search);
    }
  }

  for (const std::string& name : names) {
    const std::string path = folder + name;
    int registeredCode = -1;
    const int32_t file = fileOpen(path);
    if (file == 0) continue;
    const bool archiveMember = fileIsArchiveMember(file) == 1;
    kitReleaseHandle(file);
    if (archiveMember) {
      // FreeType cannot open an archive member by path: it gets the bytes,
      // registered under the path the file has in the game folder.
      std::vector<uint8_t> bytes;
      if (fileReadWhole(path, bytes)) registeredCode = kitAddPrivateFontMemory(path, std::move(bytes));
    } else {
      registeredCode = kitAddPrivateFontFile(path);
    }
    // Shutdown removes what is listed here, so only what was registered.
    if (registeredCode == 0) privateFonts.push_back(prefix + name);
  }
}

void preloadArchives() {
  preloadedArchives.clear();
  uint64_t budget = preloadBudget();
  std::string candidate = exeFolder;
  for (char c : dataFolderName) {
    if (c == '/') candidate += archiveExtension;
    else candidate += c;
  }
  if (kitPathExists(candidate)) {
    const int64_t size = fileSize(candidate);
    if (fitsPreload(size, budget) && preloadArchiveFile(candidate) >= 0) preloadedArchives.push_back(candidate);
    return;
  }
  for (const std::string& name : listFiles(dataPath, "*" + archiveExtension)) {
    const std::string path = dataPath + name;
    const int64_t size = fileSize(path);
    if (!fitsPreload(size, budget)) continue;
    budget -= static_cast<uint64_t>(size);
    if (preloadArchiveFile(path) >= 0) preloadedArchives.push_back(path);
    kitProcessMessages();
  }
}

// What kitInit-dependent start-up needs; `depth` is the desktop's.
int desktopDepthOf(const PlayerOptions& options) { return options.desktopDepth > 0 ? options.desktopDepth : 32; }

}  // namespace

void resetProgramGlobals() {
  exeFolder.clear();
  dataPath.clear();
  dataFolderName = "Data/";
  archiveExtension = ".kova";
  commandLine.clear();
  testPlay = 0;
  posErrorStopMarker = 0;
  midiEnabled = 0;
  firstPass = 0;
  monitorRect = {};
  mainWindow = 0;
  drawFilterMode = 0;
  alwaysRunSetting = 0;
  restoringSavedMap = 0;
  privateFonts.clear();
  preloadedArchives.clear();
  currentLanguage = 1;
  gameBasicData = GameBasicData();
  gameIniSettings = GameIniSettings();
  forgetGameIniRead();
  screenWidth = 640;
  screenHeight = 480;
  screenScale = 1;
  tileSize = 32;
  frameUnit = 1;
  resetFrameCounters();
  resetTitleBar();
  forgetRandomSeed();
  resetRunEnd();
  kitForgetDisplayContact();
}

namespace {

// Until the start waits for the display nothing of the game's is held, so
// a signal in that stretch ends the program at once rather than asking for
// a close that nothing would take up while the display keeps it waiting.
class StartWithoutHoldings {
 public:
  StartWithoutHoldings() { kitSetSignalMode(KitSignalMode::atOnce); }
  ~StartWithoutHoldings() { end(); }
  StartWithoutHoldings(const StartWithoutHoldings&) = delete;
  StartWithoutHoldings& operator=(const StartWithoutHoldings&) = delete;
  void end() {
    if (std::exchange(on_, false)) kitSetSignalMode(KitSignalMode::orderly);
  }

 private:
  bool on_ = true;
};

static_assert(kKitSignalExitStatus == kExitNormal, "a signal's end is an end as asked");

// A display's name, or a file's, as a line shows it: cut to a length that
// fits a line, and without the control characters that would break it or
// the bytes that are no UTF-8, which the terminal would show as it likes.
std::string shownDisplayName(const std::string& name) {
  constexpr size_t kShownBytes = 100;
  std::string shown = utf8WithBadBytesAs(name, '?');
  if (shown.size() > kShownBytes) shown = cutUtf8(shown, kShownBytes) + "…";
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

// Why the display's key file would hold the X library, for its line.
std::string keyFileTroubleText(KitKeyFileTrouble trouble) {
  switch (trouble) {
    case KitKeyFileTrouble::pipe: return translateUtf8("名前付きパイプです");
    case KitKeyFileTrouble::socket: return translateUtf8("ソケットです");
    case KitKeyFileTrouble::waits: return translateUtf8("読み取るデータがまだない装置です");
    case KitKeyFileTrouble::tooLarge:
      return formatMessage(translateUtf8("%d MB を超えても終わりません"), static_cast<int>(kKitLargestDisplayKeyFile >> 20));
    case KitKeyFileTrouble::none: break;
  }
  return {};
}

// The one line a start that found no display to open the window on ends
// with; a failure of another kind gives an empty line.
std::string noDisplayLine() {
  const std::string display = shownDisplayName(kitNamedDisplay());
  const int waitSeconds = kKitDisplayAnswerWaitMs / 1000;
  switch (kitInitDisplayFault()) {
    case KitDisplayFault::noneNamed:
      return translateUtf8("ゲーム画面を開けません：ディスプレイが指定されていません（DISPLAY も WAYLAND_DISPLAY もありません）");
    case KitDisplayFault::unreadable:
      return formatMessage(translateUtf8("ゲーム画面を開けません：ディスプレイ名 %s を読み取れません"), display);
    case KitDisplayFault::refused:
      return formatMessage(translateUtf8("ゲーム画面を開けません：ディスプレイ %s が接続を拒みました"), display);
    case KitDisplayFault::noWaylandSocket:
      return formatMessage(translateUtf8("ゲーム画面を開けません：Wayland のディスプレイ %s が見つかりません（ソケットがありません）"),
                           display);
    case KitDisplayFault::silent:
      return formatMessage(translateUtf8("ゲーム画面を開けません：ディスプレイ %s が %d 秒待っても応答しません"), display,
                           waitSeconds);
    case KitDisplayFault::hostNotFound:
      return formatMessage(translateUtf8("ゲーム画面を開けません：ディスプレイ %s のホストが見つかりません"), display);
    case KitDisplayFault::hostUnanswered:
      return formatMessage(translateUtf8("ゲーム画面を開けません：ディスプレイ %s のホスト名を %d 秒待っても調べられません"),
                           display, waitSeconds);
    case KitDisplayFault::keyFile: {
      const KitKeyFileCheck& check = kitHeldKeyFile();
      return formatMessage(translateUtf8("ゲーム画面を開けません：ディスプレイの認証ファイル %s をすぐには読み終えられません（%s）"),
                           shownDisplayName(check.path), keyFileTroubleText(check.trouble));
    }
    case KitDisplayFault::none: break;
  }
  return {};
}

int startUpSteps(const std::vector<std::string>& arguments, const PlayerOptions& options,
                 const std::function<MapScene&()>& sceneOf) {
  // Command line. Arguments arrive split already and are kept whole, so a
  // restart hands on exactly what this run was given.
  commandLine = arguments;
  // A signal from here on ends the run with a status of its own.
  kitInstallSignalHandlers();
  const CommandLineOptions commandOptions = parseCommandLine(commandLine);
  testPlay = commandOptions.testPlay ? 1 : 0;
  dataFolderName = withTrailingSlash(commandOptions.dataFolderName);

  kitSetLogEnabled(testPlay);
  kitSetStringEncoding(65001);
  kitUseXAudio2(1);
  currentLanguage = kitGetSystemLanguageName() == "Japanese" ? 0 : 1;
  const int desktopDepth = desktopDepthOf(options);
  if (testPlay) kitLogAdd(translateUtf8("Main 初期化開始\n"));
  kitUseDirectInput(1);
  kitSetWindowIcon(100);
  kitUseHardwareRendering(1);

  // Folders.
  exeFolder = options.gameFolder.empty()
                  ? kitChooseGameFolder(kitExecutableFolder(), kitWorkingFolderAtStart(), holdsGame)
                  : kitResolvePath(options.gameFolder);
  exeFolder = withTrailingSlash(exeFolder);
  dataPath = exeFolder + dataFolderName;
  kitSetCurrentDirectory(exeFolder);
  if (testPlay && kitPathExists(exeFolder + "Game_PosErrorStop.txt")) posErrorStopMarker |= 1;

  // Game data.
  applyNetDownload();
  StartWithoutHoldings startWithoutHoldings;
  if (!locateData()) return -1;
  MapScene& scene = sceneOf();
  if (options.readFontsAside) kitStartInstalledFontScan();

  // "Game.dat".
  loadGameBasicData(exeFolder + dataFolderName + "BasicData/Game.dat", true);
  // A game is there: its window will be needed, so the windowing library
  // loads and starts aside from here (its loading and the start of the
  // pads' support take longer than all this thread does before it needs
  // the window). Not sooner: the loading holds the program loader's locks,
  // which this thread also takes to start a thread and the first time it
  // uses each of its per-thread records (the file layer's, the text
  // conversions'), as the font scan and reading "Game.dat" have now done.
  kitStartInitAside();
  kitSetGraphCreateOption(0);
  kitUseOldVolumeCurve(gameBasicData.dataVersion() <= 210 ? 1 : 0);
  kitSetAlwaysRun(1);
  midiEnabled = 1;
  for (int index : {15, 16})
    if (gameBasicData.byteSettings[static_cast<size_t>(index)] < 4) gameBasicData.byteSettings[static_cast<size_t>(index)] = 4;
  if (testPlay) kitLogAdd(translateUtf8("ゲーム基本情報ファイル読み込み完了\n"));

  // Screen geometry and frame unit.
  const int depth = kitColourDepthForDesktop(desktopDepth);
  const ScreenSetup setup = deriveScreenSetup(screenSettingsOfGame(), tileSize);
  screenWidth = setup.screenWidth;
  screenHeight = setup.screenHeight;
  screenScale = setup.screenScale;
  tileSize = setup.tileSize;
  frameUnit = setup.frameUnit;
  for (int index = 22; index <= 31; ++index) gameBasicData.byteSettings[static_cast<size_t>(index)] = 1;
  kitSetScreenMode(screenWidth, screenHeight, depth, 60);
  kitSetWindowResizable(1, 1);
  kitSetFullScreenScaling(gameBasicData.byteAt(18) == 1 ? 0 : 1);

  systemState.applySystemDefaults();

  // "Game.ini".
  int start = 0;
  // Whether "Game.ini" now holds Start=1, written by this start.
  bool markerWritten = false;
  readGameIni(&start, nullptr, nullptr, nullptr, nullptr);
  // A 24-bit desktop is true colour and windows work there, so the forced
  // full screen that 24-bit desktops once needed is not made.

  if (gameIniSettings.displayNumber >= 1) kitSelectDisplay(gameIniSettings.displayNumber - 1);
  else kitSelectDisplay(-1);
  kitSetWindowMode(gameIniSettings.windowModeFlag == 1 ? 1 : 0);
  if (gameIniSettings.oldDirectXUse == 1) kitSelectGraphicsApi(1);

  // The previous start did not finish: start in a window this time.
  if (start == 1) {
    gameIniSettings.windowModeFlag = 1;
    kitSetWindowMode(1);
    kitShowMessageBox(
        translateUtf8("起動中です、初期化処理を行っています"),
        translateUtf8("前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、以下のどちら"
                      "かをお試しください。\r\n\r\n-「Config」を起動し「グラフィック表示モード」を「ソフトウェアモード」"
                      "にする。\r\n\r\n- または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。"),
        KitMessageBoxKind::Warning);
  }
  // The display is waited for before "Game.ini" says a start is under way:
  // a start it holds up ends at a signal without leaving that said.
  kitContactDisplayAhead();
  startWithoutHoldings.end();
  if (gameIniSettings.softModeFlag == 1) {
    kitUseHardwareRendering(0);
    kitAllowDirect3D11(0);
    kitUsePaletteTextures(0);
  } else {
    markerWritten = writeGameIniIfChanged(1, 0, false) != GameIniWrite::Failed;
  }

  // The kit's window.
  kitSetWindowStyle(7);
  setWindowTitle(-1);
  kitSetWindowScale(1.0, -1.0);
  // A window that cannot be opened ends the start with its reason.
  auto failWindowStart = [](const std::string& reason) {
    kitShowMessageBox(translateUtf8("エラー"), reason, KitMessageBoxKind::Error);
    writeGameIni(0, 0);
    return -1;
  };
  // Without the windowing library nothing can be shown: said in one line.
  // A load the address space had no room for is memory that ran out, and
  // ends as memory running out does, with its own status and log line; the
  // loader's words go to the log first, to tell which library found no room.
  if (std::string missing; !kitLoadSdl(missing)) {
    if (kitSdlLoadRanOutOfMemory()) {
      appendErrorLog(missing);
      throw std::bad_alloc();
    }
    return failWindowStart(
        formatMessage(translateUtf8("ゲーム画面を開けません：ウィンドウのライブラリを読み込めません（%s）"), missing));
  }
  // The windowing library tries every driver it has (X11, Wayland, the
  // console's); a start that found no display says in one line why.
  if (kitInit() == -1) {
    if (const std::string line = noDisplayLine(); !line.empty()) return failWindowStart(line);
    if (!kitInitFailure().empty())
      return failWindowStart(formatMessage(
          translateUtf8("ゲーム画面を開けません：ディスプレイに接続できません（%s）"), kitInitFailure()));
    return failWindowStart(
        translateUtf8("起動に失敗しました。\r\nすでにGame.exeが実行されている可能性があります。\r\n\r\n※"
                      "タスクバー上にもGameを確認できない場合は、\r\n\u3000Ctrl+Alt+Delの「タスクマネージャ」"
                      "からGameプロセスを切ってください。"));
  }
  // A machine without sound plays the game silently; its start says so
  // once, in place of the sound system's own complaints.
  if (!kitIsSoundDeviceOpen()) kitPrintNotice(translateUtf8(u"音声を出力できる機器が見つかりませんでした。音声なしで起動します。"));
  setWindowTitle(0);
  // Long enough for a window manager to show the window before the first
  // frame, but no longer than it takes: a fixed wait here was most of the
  // time to the first frame.
  kitSettleWindow(11 * 16);

  // The game's own fonts, for this process only.
  clearPrivateFonts();
  registerFonts(exeFolder, "");
  registerFonts(dataPath, dataFolderName);

  preloadArchives();

  mainWindow = kitGetMainWindow();
  kitUseTransparentColor(0);
  std::remove((exeFolder + "Game_ErrorLog.txt").c_str());
  kitSetHookResultUsed(0);
  setWindowTitle(1);

  if (commandOptions.useDebugWindow && gameIniSettings.windowModeFlag != 0) openDebugWindow();

  // A game without a synthesizer to play its MIDI runs on without it. The
  // font is read once the first frame is shown, or at the first song if
  // that comes sooner: its reading took a third of the start's processor
  // time, and a song that starts before it has its notes held, not lost.
  if (gameBasicData.byteAt(3) == 1 && !startMidiPlayer(MidiFontLoad::WhenWanted)) midiEnabled = 0;

  // Once the marker is on disk the file can be written, so its clearing
  // need not hold up the first frame; without a marker, a file that already
  // says the same is left alone.
  writeGameIniIfChanged(0, 0, markerWritten);

  loadDatabases(false);
  buildDatabaseNameMaps();
  firstPass = 1;

  // The map scene's windows, published for the interpreter and the restore.
  loadMessageSkin(scene.messageWindow);
  loadChoiceSkins(scene.choiceWindow);
  activeChoiceWindow = &scene.choiceWindow;
  activeMessageWindow = &scene.messageWindow;
  scene.timing = FrameTiming{};
  scene.sceneTable = {nullptr, runMapScene};

  kitSetRestoreCallback(restoreLostGraphics);
  if (testPlay) kitLogAdd(translateUtf8("タイトル処理開始\n"));
  return 0;
}

}  // namespace

int startUp(const std::vector<std::string>& arguments, const PlayerOptions& options, MapScene& scene) {
  return startUpSteps(arguments, options, [&scene]() -> MapScene& { return scene; });
}

int startUp(const std::vector<std::string>& arguments, const PlayerOptions& options, std::optional<MapScene>& scene) {
  return startUpSteps(arguments, options, [&scene]() -> MapScene& {
    if (!scene) scene.emplace();
    return *scene;
  });
}
