/*
 * Carries out the extended event command that the dispatcher reaches under code 10001, picking the
 * action by the sub-code in argument 1 and taking its operand from text 0. The screenshot, copy
 * and whole-chip actions first run the operand through expandedOperand to expand control codes;
 * the folder action uses the raw text. Folder, screenshot and copy names pass acceptScriptPath and
 * are joined to exeFolder, so an empty or refused name does nothing. installExtendedCommand must
 * run before the dispatcher can call cmdExtended.
 */
#include "app/extended_command.h"

#include "app/game_file_copy.h"
#include "app/program_restart.h"
#include "app/script_file_paths.h"
#include "app/whole_chip_setting.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "core/text_helpers.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "media/control_code_expansion.h"
#include "platform/capture.h"
#include "platform/files.h"

namespace {

// The command code under which installExtendedCommand registers cmdExtended; the SubCode values
// below are read from argument 1 of that command.
constexpr int32_t kExtendedCode = 10001;

enum SubCode : int32_t {
  kRestart = 14,
  kCreateFolder = 16,
  kScreenshot = 17,
  kCopyFile = 18,
  kWholeChipImages = 20,
};

// JPEG quality handed to kitSaveScreenJpeg for sub-code 17.
constexpr int kScreenshotQuality = 95;

// File names and settings, not messages: value codes only.
std::string expandedOperand(const EventInterpreter& interpreter) {
  return expandControlCodes(textAt(*interpreter.currentCommand, 0), interpreter.mapEventId,
                            interpreter.commonEventIndex, interpreter.mapId, true);
}

void createFolder(const std::string& folder) {
  // An empty name would make the target exeFolder itself, so it is dropped before the path check.
  if (folder.empty() || !acceptScriptPath(folder)) return;
  // A folder the file system refuses is not reported.
  kitCreateFolders(exeFolder + folder);
}

void saveScreenshot(const std::string& name) {
  if (name.empty() || !acceptScriptPath(name)) return;
  // Captures the whole screen, from the origin to screenWidth by screenHeight, into a file below
  // exeFolder.
  kitSaveScreenJpeg(0, 0, screenWidth, screenHeight, exeFolder + name, kScreenshotQuality, 1);
}

}  // namespace

bool cmdExtended(EventInterpreter& interpreter) {
  switch (argumentAt(*interpreter.currentCommand, 1)) {
    case kRestart:
      restartProgram();
    case kCreateFolder:
      // The folder is used as written, without expansion.
      createFolder(textAt(*interpreter.currentCommand, 0));
      break;
    case kScreenshot:
      saveScreenshot(pathFromScriptText(expandedOperand(interpreter)));
      break;
    case kCopyFile:
      copyFileByScript(expandedOperand(interpreter));
      break;
    case kWholeChipImages:
      applyWholeChipSetting(expandedOperand(interpreter));
      break;
    default:
      break;
  }
  // Every sub-code, known or not, reports the command as handled.
  return true;
}

void installExtendedCommand() { registerCommand(kExtendedCode, cmdExtended, CommandOutcome::result); }
