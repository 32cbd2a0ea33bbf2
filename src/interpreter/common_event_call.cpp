/*
 * Prepares and starts common-event calls made by an interpreter. The call command's arguments are
 * resolved in the caller and written into the callee's self variables. A single child interpreter
 * is then started on the event's shared command list. When a return value is wanted, the caller
 * records the destination location and the self variable to copy from. relativeCommonEvent turns
 * relative targets into indexes, and callChainFull and reportCallTooDeep serve the depth limit.
 */
#include "interpreter/common_event_call.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "data/common_events.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/event_interpreter.h"
#include "media/control_code_expansion.h"
#include "state/game_state_links.h"
#include "state/storage_location.h"
#include "state/variable_store.h"

namespace {

constexpr int32_t kRelativeBase = 600'100;
constexpr int32_t kFirstTextSelf = 5;
constexpr int32_t kFirstArgument = 3;
constexpr int32_t kWantsReturnValue = 1 << 24;
constexpr int32_t kSelfVariables = 100;

// Each common event owns 100 codes above kCommonSelfFirst, summed unsigned; index 2, slot 3 gives
// kCommonSelfFirst + 203.
int32_t selfCode(int32_t index, int32_t slot) {
  return static_cast<int32_t>(static_cast<uint32_t>(storageLocation::kCommonSelfFirst) + static_cast<uint32_t>(index) * 100u +
                              static_cast<uint32_t>(slot));
}

// Each argument is resolved after the one before it was written: a common
// event that calls itself sees its own earlier arguments change.
void passArguments(EventInterpreter& caller, const EventCommand& command, int32_t options, int32_t index) {
  // Example: options 0x1023 give three numbers from arguments 3 to 5 and two texts. Bit 12 makes
  // text 0 the literal text 1 with its control codes expanded, and text 1 is read from argument 7.
  const int32_t numbers = options & 0x0F;
  const int32_t texts = (options >> 4) & 0x0F;
  for (int32_t i = 0; i < numbers; ++i) {
    const int32_t value = resolveArgument(caller, argumentAt(command, static_cast<size_t>(kFirstArgument + i)));
    variableStore.writeLocationInt(selfCode(index, i), value);
  }
  for (int32_t j = 0; j < texts; ++j) {
    std::string text;
    if ((options >> (12 + j)) & 1) {
      text = expandControlCodes(textAt(command, static_cast<size_t>(j + 1)), caller.mapEventId,
                                caller.commonEventIndex, caller.mapId, false);
    } else {
      text = resolveStringArgument(caller, argumentAt(command, static_cast<size_t>(kFirstArgument + numbers + j)));
    }
    variableStore.writeLocationString(selfCode(index, kFirstTextSelf + j), nullptr, text);
  }
}

void expectReturnValue(EventInterpreter& caller, const EventCommand& command, int32_t options, int32_t index) {
  // Cleared first, so a call without a usable return value hands over nothing left from an earlier
  // call.
  caller.returnDestination = 0;
  caller.returnSource = 0;
  if (!(options & kWantsReturnValue)) return;
  // A number outside the self variables would read another event's.
  const int32_t slot = commonEvents[static_cast<size_t>(index)].returnSelfVariable;
  if (slot < 0 || slot >= kSelfVariables) return;
  const int32_t numbers = options & 0x0F;
  const int32_t texts = (options >> 4) & 0x0F;
  int32_t destination = 0;
  // When the destination cannot be rebased in the caller's context, both stay 0 and no value is
  // returned.
  if (!rebaseStoreLocation(caller, argumentAt(command, static_cast<size_t>(kFirstArgument + numbers + texts)),
                           destination))
    return;
  caller.returnDestination = destination;
  caller.returnSource = selfCode(index, slot);
}

}  // namespace

EventInterpreter& startCallee(EventInterpreter& caller, std::shared_ptr<const CommandList> commands,
                              int32_t mapEventId, int32_t commonEventIndex) {
  // Any earlier child is dropped, so a caller runs one callee at a time.
  caller.children.clear();
  EventInterpreter& child = caller.addChild(EventInterpreter());
  startScript(child, std::move(commands), runningMapId(), mapEventId, commonEventIndex);
  child.isParallel = caller.isParallel;
  return child;
}

int32_t relativeCommonEvent(const EventInterpreter& interpreter, int32_t target) {
  const int64_t last = std::max<int64_t>(0, static_cast<int64_t>(commonEvents.size()) - 1);
  // Worked in 64 bits; running event 10 with target 600,097 gives 7, and a target far below the
  // base clamps to 0.
  const int64_t wanted = int64_t{interpreter.commonEventIndex} + (int64_t{target} - kRelativeBase);
  return static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, last));
}

void callCommonEvent(EventInterpreter& caller, const EventCommand& command, int32_t options, int32_t index) {
  passArguments(caller, command, options, index);
  EventInterpreter& child =
      startCallee(caller, commonEvents[static_cast<size_t>(index)].commands.share(), caller.mapEventId, index);
  // Overrides the depth 0 and non-main state that startCallee gives.
  child.callDepth = caller.callDepth + 1;
  child.isMain = caller.isMain;
  expectReturnValue(caller, command, options, index);
}

void reportCallTooDeep(int32_t index) {
  reportError(true,
              translateUtf8(u"【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。"),
              formatMessage(translateUtf8(u"コモンイベント %d [%s]"), index,
                            commonEvents[static_cast<size_t>(index)].name),
              formatProcessingLocation());
}

bool callChainFull(const EventInterpreter& caller) {
  int32_t levels = 0;
  // Counts real ancestors, so page calls that restart callDepth still count; a caller with 1000
  // above it is refused.
  for (const EventInterpreter* above = caller.parent; above; above = above->parent)
    if (++levels >= kCallDepthLimit) return true;
  return false;
}
