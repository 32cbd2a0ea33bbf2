/*
 * Turns message command 101 and choice command 102 into requests on `screenState`. The message
 * text is expanded and, when a choice follows directly, that choice is taken in with it and
 * stepped over. Choice set-up unpacks row count, cancel row and flags from argument 1 and points
 * the result at the branch slot given by the command's indent. Both return false while earlier
 * message or choice text is still set; the close commands only raise a request flag.
 */
#include "interpreter/message_commands.h"

#include "core/game_ini_settings.h"
#include "core/text_helpers.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "media/control_code_expansion.h"
#include "platform/system.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

constexpr int32_t kChoiceCode = 102;
constexpr size_t kMaxChoiceRows = 10;

// A window still has work: a new message or choice waits for it.
bool windowsBusy() { return !screenState.messageText.empty() || !screenState.choiceText.empty(); }

bool branchSlotValid(int32_t slot) { return slot >= 0 && static_cast<size_t>(slot) < kBranchSlots; }

// Null when there is no list, when the line is negative or when the current command is the last.
const EventCommand* nextCommand(const EventInterpreter& interpreter) {
  if (!interpreter.commandList || interpreter.line < 0) return nullptr;
  const auto next = static_cast<size_t>(interpreter.line) + 1;
  return next < interpreter.commandList->size() ? &(*interpreter.commandList)[next] : nullptr;
}

bool choices(EventInterpreter& interpreter) {
  if (windowsBusy()) return false;
  // A choice on its own: clear the flags that tie it to a message.
  screenState.messageWithChoice = 0;
  screenState.choiceClosedUnderMessage = 0;
  const EventCommand command = *interpreter.currentCommand;
  setUpChoices(interpreter, command);
  return true;
}

bool closeChoiceWindow(EventInterpreter&) {
  screenState.choiceEndRequest = 1;
  return true;
}

bool closeMessageWindow(EventInterpreter&) {
  screenState.messageCloseRequest = 1;
  return true;
}

}  // namespace

bool cmdMessage(EventInterpreter& interpreter) {
  if (windowsBusy()) return false;
  const EventCommand& command = *interpreter.currentCommand;
  const std::string text =
      expandControlCodes(textAt(command, 0), interpreter.mapEventId, interpreter.commonEventIndex, interpreter.mapId,
                         false, true, &systemState.systemText1, &systemState.systemText2, true);
  interpreter.waitMessage = 1;
  screenState.messageWaitMode = 1;
  screenState.messageInterpreter = &interpreter;
  // An empty text becomes one space, since `windowsBusy` takes an empty messageText as no message
  // pending; systemText3 keeps the text as expanded.
  screenState.messageText = text.empty() ? std::string(" ") : text;
  screenState.systemText3 = text;
  if (gameIniSettings.mainTextToClipBoard >= 1 && gameIniSettings.clipBoardUse >= 1)
    kitSetClipboardText(toPlainText(text));
  screenState.messageCloseRequest = 0;
  // The flag still tells of the message that closed last frame; a choice
  // under this one must not take it for this text being whole.
  screenState.messageTextComplete = 0;

  const EventCommand* next = nextCommand(interpreter);
  if (next && argumentAt(*next, 0) == kChoiceCode) {
    const EventCommand choice = *next;
    // The choice is handled here, so the line moves onto it and it is not run again by itself.
    interpreter.line += 1;
    screenState.messageWithChoice = 1;
    screenState.choiceClosedUnderMessage = 0;
    if (!setUpChoices(interpreter, choice)) {
      // No choice to show: the message stands alone, and the script waits
      // for it as for any message.
      screenState.messageWithChoice = 0;
      // Set again because setUpChoices clears waitMessage when it has no rows.
      interpreter.waitMessage = 1;
    }
  }
  return true;
}

bool setUpChoices(EventInterpreter& interpreter, const EventCommand& command) {
  const int32_t options = argumentAt(command, 1);
  screenState.choiceEndRequest = 0;
  // Argument 1 packs the row count in bits 0–3, the cancel index plus 2 in bits 4–7 and flags in
  // bits 8–11: 0x143 gives 3 rows, cancel index 2 and flags 1.
  screenState.choiceRowCount = options & 0xF;
  // Every old row is cleared, so rows past this command's texts stay empty.
  for (std::string& row : screenState.choiceOptionTexts) row.clear();
  screenState.choiceText.clear();
  bool anyRow = false;
  for (size_t k = 0; k < command.stringArgs.size() && k < kMaxChoiceRows; ++k) {
    std::string row = expandControlCodes(command.stringArgs[k], interpreter.mapEventId, interpreter.commonEventIndex,
                                         interpreter.mapId, false);
    screenState.choiceText += row;
    screenState.choiceText += '\n';
    anyRow = anyRow || !row.empty();
    screenState.choiceOptionTexts[k] = std::move(row);
  }
  interpreter.waitMessage = 1;
  screenState.choiceCancelIndex = ((options >> 4) & 0xF) - 2;
  screenState.choiceFlags = (options >> 8) & 0xF;
  // The command's indent names the branch slot the result is written to.
  const int32_t slot = command.indent;
  screenState.choiceInterpreter = &interpreter;
  screenState.choiceResultLocation = slot;
  if (anyRow) return true;

  screenState.choiceEndRequest = 1;
  screenState.messageCloseRequest = 0;
  screenState.choiceText.clear();
  // Cancel index plus 2 is the raw value of bits 4–7, so 0x143 stores 4; a slot outside
  // branchState stores nothing.
  if (branchSlotValid(slot)) interpreter.branchState[static_cast<size_t>(slot)] = screenState.choiceCancelIndex + 2;
  interpreter.waitMessage = 0;
  // The result is delivered: no later close may write it again.
  screenState.choiceInterpreter = nullptr;
  screenState.choiceResultLocation = -1;
  return false;
}

void registerMessageCommands() {
  registerCommand(101, cmdMessage, CommandOutcome::result);
  registerCommand(kChoiceCode, choices, CommandOutcome::result);
  registerCommand(104, closeChoiceWindow, CommandOutcome::back);
  registerCommand(105, closeMessageWindow, CommandOutcome::back);
}
