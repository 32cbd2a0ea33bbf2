#include <filesystem>

#include "builder/fuzz_command_bytes.h"
#include "builder/fuzz_seeds.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/common_events.h"
#include "data/database_model.h"
#include "fuzz_game.h"
#include "fuzz_targets.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_table.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_run_loop.h"
#include "interpreter/interpreter_services.h"
#include "platform/file_paths.h"
#include "state/replay_recorder.h"
#include "state/save_snapshot.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "state/variable_store.h"

namespace {

constexpr int kScriptFrames = 12;
// Steps per frame: a script that loops without waiting meets the step
// limit in every frame, as it would at the player's full budget, only
// sooner.
constexpr int32_t kScriptStepsPerFrame = 20'000;
// What an error report costs in steps. The player holds the game at each
// report until it is answered; a script that errs on every pass of a loop
// therefore runs a few passes per frame, not the whole budget.
constexpr int32_t kStepsPerReport = 1'000;
constexpr int32_t kExtendedCode = 10001;
constexpr int32_t kRestartSubCode = 14;
constexpr int32_t kDownloadCode = 260;

// The commands that would leave the fuzzing process (restart) or reach the
// network (downloads) are held back; everything else runs as in a game.
CommandEntry extendedEntry;
bool extendedWithoutRestart(EventInterpreter& interpreter) {
  if (argumentAt(*interpreter.currentCommand, 1) == kRestartSubCode) return true;
  return extendedEntry.handler(interpreter);
}
bool downloadHeldBack(EventInterpreter&) { return true; }

// The registrations the harness changes, put back when the input is done.
struct KeptRegistrations {
  InterpreterServices services = interpreterServices;
  CommandEntry download = commandEntryOf(kDownloadCode);
  ~KeptRegistrations() {
    registerCommand(kExtendedCode, extendedEntry.handler, extendedEntry.outcome, extendedEntry.inlineStep);
    registerCommand(kDownloadCode, download.handler, download.outcome, download.inlineStep);
    interpreterServices = services;
  }
};

// The script's game folder, emptied after every input so that files a
// script wrote never reach the next one.
const std::string& scriptGameFolder() {
  static const std::string folder = FuzzGame::scratchFolder() + "script/";
  return folder;
}

void emptyScriptGameFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(scriptGameFolder(), ignored);
  std::filesystem::create_directories(scriptGameFolder() + "Data", ignored);
  kitForgetPathCache();
}

}  // namespace

bool fuzzEventCommands(const uint8_t* data, size_t size) {
  FuzzGame game;
  KeptRunningGame keptGame;
  KeptRegistrations keptRegistrations;
  emptyScriptGameFolder();
  exeFolder = scriptGameFolder();
  dataPath = exeFolder + "Data/";

  if (!extendedEntry.handler) extendedEntry = commandEntryOf(kExtendedCode);
  if (extendedEntry.handler)
    registerCommand(kExtendedCode, extendedWithoutRestart, extendedEntry.outcome, extendedEntry.inlineStep);
  registerCommand(kDownloadCode, downloadHeldBack, CommandOutcome::result);
  interpreterServices.endProgram = nullptr;
  setErrorReportHook([](const std::string&, const std::string&, const std::string&) {
    screenState.frameCommandSteps += kStepsPerReport;
  });

  static const Database database = makeFuzzDatabase();
  userDatabase = database;
  changeableDatabase = database;
  changeableDatabase.kind = kChangeableDatabase;
  systemDatabase = database;
  systemDatabase.kind = kSystemDatabase;
  linkDatabases();
  frameUnit = 1;
  screenState = ScreenState();
  screenState.sceneState = 1;
  systemState = SystemState();
  saveJustLoaded = 0;
  replayPlayback = 0;
  variableStore = VariableStore();
  variableStore.variableSets.assign(10, std::vector<int32_t>(1000, 0));
  variableStore.stringVariables.assign(100, "");

  const std::vector<CommandList> lists = decodeFuzzCommands(data, size);
  commonEvents.assign(lists.size() + 1, CommonEvent{});
  resizeCommonEvents(static_cast<int>(commonEvents.size()));
  variableStore.commonSelfInts.assign(commonEvents.size(), std::vector<int32_t>(100, 0));
  variableStore.commonSelfStrings.assign(commonEvents.size(), std::vector<std::string>(5));
  for (size_t i = 0; i < lists.size(); ++i) {
    commonEvents[i].id = static_cast<int32_t>(i);
    commonEvents[i].name = "fuzz" + std::to_string(i);
    commonEvents[i].commands = lists[i];
  }
  rebuildCommonEventIndexByName();
  precompileCommonEvents();

  mainInterpreter = EventInterpreter();
  setUpInterpreter(mainInterpreter, 1);
  startScript(mainInterpreter, commonEvents[0].commands.share(), 0, -1, 0);
  for (int frame = 0; frame < kScriptFrames; ++frame) {
    screenState.frameCommandSteps = kFrameStepLimit - kScriptStepsPerFrame;
    screenState.updateTimes[0] = 0;
    runInterpreter(mainInterpreter);
    if (saveJustLoaded || screenState.sceneState != 1) break;
  }
  const bool ended = mainInterpreter.commandList == nullptr;
  emptyScriptGameFolder();
  return ended;
}
