/*
 * Starts, ends and relocates interpreters while keeping every pointer to them correct. The screen
 * state and the registered wait holders name interpreters by address, so each move hands those
 * pointers to the new address, and destruction or reset hands them to null. Children are held by
 * value in their parent's vector, so after every copy, move or append the parent writes itself
 * back into each child's `parent` field. `setUpInterpreter` prepares an interpreter once.
 * `startScript` resets it and starts a list, and `finishInterpreter` ends the list.
 */
#include "interpreter/event_interpreter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "interpreter/command_arguments.h"
#include "interpreter/interpreter_services.h"
#include "platform/text_input.h"
#include "state/screen_state.h"
#include "state/system_state.h"

EventInterpreter mainInterpreter;

namespace {

// At most eight holders can register.
constexpr size_t kMaxWaitHolders = 8;
std::array<InterpreterWaitHolder, kMaxWaitHolders> waitHolders{};

// The message and choice windows and the running-command pointer name
// interpreters by address.
void handOverScreenWaits(const EventInterpreter* from, EventInterpreter* to) {
  if (screenState.messageInterpreter == from) screenState.messageInterpreter = to;
  if (screenState.choiceInterpreter == from) screenState.choiceInterpreter = to;
  if (screenState.runningInterpreter == from) screenState.runningInterpreter = to;
}

void handOverWaits(const EventInterpreter* from, EventInterpreter* to) {
  handOverScreenWaits(from, to);
  // Empty slots are skipped. Every registered holder sees each handover, including handovers to
  // null.
  for (InterpreterWaitHolder holder : waitHolders)
    if (holder) holder(from, to);
}

// What a script that goes away leaves: the text it was typing is stored
// as far as it got (its prefix), and the box closes.
void closeTextEntry(EventInterpreter& interpreter) {
  // The handle is zeroed before the prefix is stored, so a repeated call returns here at once.
  if (interpreter.textInputHandle == 0) return;
  screenState.stringInputActive = 0;
  kitDeleteTextInput(interpreter.textInputHandle);
  interpreter.textInputHandle = 0;
  systemState.stringInputState = -1;
  storeStringToLocation(interpreter, interpreter.textInputDestination, interpreter.textInputPrefix);
}

}  // namespace

// A holder already present is ignored, and the first empty slot takes a new one. When all eight
// slots hold other holders, the new one is dropped without notice.
void addInterpreterWaitHolder(InterpreterWaitHolder holder) {
  for (InterpreterWaitHolder& slot : waitHolders) {
    if (slot == holder) return;
    if (!slot) {
      slot = holder;
      return;
    }
  }
}

// The text-entry handle starts at 0, so only the original owns the kit's entry, and no waits are
// handed over. The copied children already re-pointed their own children, and adoptChildren then
// re-points them at this copy.
EventInterpreter::EventInterpreter(const EventInterpreter& other)
    : isMain(other.isMain),
      callDepth(other.callDepth),
      line(other.line),
      waitMessage(other.waitMessage),
      waitForcedRoutes(other.waitForcedRoutes),
      waitKey(other.waitKey),
      mapId(other.mapId),
      mapEventId(other.mapEventId),
      commonEventIndex(other.commonEventIndex),
      waitFrames(other.waitFrames),
      children(other.children),
      parent(other.parent),
      branchState(other.branchState),
      commandList(other.commandList),
      autoStartCommons(other.autoStartCommons),
      loopIndents(other.loopIndents),
      loopCounters(other.loopCounters),
      lastKeyCode(other.lastKeyCode),
      lastPadCode(other.lastPadCode),
      textInputHandle(0),
      textInputDestination(other.textInputDestination),
      textInputPrefix(other.textInputPrefix),
      textInputNoCancel(other.textInputNoCancel),
      testedKeyCode(other.testedKeyCode),
      waitDownload(other.waitDownload),
      awaitedCharacter(other.awaitedCharacter),
      isParallel(other.isParallel),
      currentCommand(other.currentCommand),
      returnDestination(other.returnDestination),
      returnSource(other.returnSource),
      waitScroll(other.waitScroll) {
  adoptChildren();
}

// The move is done by takeFrom, which also hands over the source's waits.
EventInterpreter::EventInterpreter(EventInterpreter&& other) noexcept { takeFrom(other); }

EventInterpreter& EventInterpreter::operator=(const EventInterpreter& other) {
  if (this != &other) {
    // The copy is built first and then move-assigned. That closes this object's text entry and
    // releases its waits before it takes the copy's state. The copy is left with handle 0 and
    // names no wait when it dies.
    EventInterpreter copy(other);
    *this = std::move(copy);
  }
  return *this;
}

EventInterpreter& EventInterpreter::operator=(EventInterpreter&& other) noexcept {
  if (this != &other) {
    // The script this object ran is replaced: as if it went away.
    closeTextEntry(*this);
    handOverWaits(this, nullptr);
    takeFrom(other);
  }
  return *this;
}

// A moved-from object has handle 0 and its waits were already handed on, so here it does nothing.
EventInterpreter::~EventInterpreter() {
  closeTextEntry(*this);
  handOverWaits(this, nullptr);
}

// The handle is exchanged so that the source no longer owns the text entry. The waits are handed
// over last, once this object holds the whole state.
void EventInterpreter::takeFrom(EventInterpreter& other) noexcept {
  isMain = other.isMain;
  callDepth = other.callDepth;
  line = other.line;
  waitMessage = other.waitMessage;
  waitForcedRoutes = other.waitForcedRoutes;
  waitKey = other.waitKey;
  mapId = other.mapId;
  mapEventId = other.mapEventId;
  commonEventIndex = other.commonEventIndex;
  waitFrames = other.waitFrames;
  children = std::move(other.children);
  parent = other.parent;
  branchState = other.branchState;
  commandList = std::move(other.commandList);
  autoStartCommons = std::move(other.autoStartCommons);
  loopIndents = std::move(other.loopIndents);
  loopCounters = std::move(other.loopCounters);
  lastKeyCode = other.lastKeyCode;
  lastPadCode = other.lastPadCode;
  textInputHandle = std::exchange(other.textInputHandle, 0);
  textInputDestination = other.textInputDestination;
  textInputPrefix = std::move(other.textInputPrefix);
  textInputNoCancel = other.textInputNoCancel;
  testedKeyCode = other.testedKeyCode;
  waitDownload = other.waitDownload;
  awaitedCharacter = other.awaitedCharacter;
  isParallel = other.isParallel;
  currentCommand = other.currentCommand;
  returnDestination = other.returnDestination;
  returnSource = other.returnSource;
  waitScroll = other.waitScroll;
  adoptChildren();
  handOverWaits(&other, this);
}

void EventInterpreter::adoptChildren() {
  for (EventInterpreter& child : children) child.parent = this;
}

// The returned reference points into the vector, so a later addChild that reallocates leaves it
// dangling.
EventInterpreter& EventInterpreter::addChild(EventInterpreter child) {
  children.push_back(std::move(child));
  // A reallocation moved the earlier children; the move re-linked their own
  // children, and their parent is still this interpreter.
  adoptChildren();
  return children.back();
}

// Only the main interpreter gathers auto-start events: those whose start condition has the low
// four bits equal to 1. Other interpreters keep their list untouched.
void setUpInterpreter(EventInterpreter& interpreter, int isMain) {
  interpreter.textInputHandle = 0;
  interpreter.callDepth = 0;
  interpreter.isMain = static_cast<uint8_t>(isMain);
  if (isMain) {
    interpreter.autoStartCommons.clear();
    for (const CommonEvent& event : commonEvents)
      if ((event.startCondition & 0x0F) == 1) interpreter.autoStartCommons.push_back(event);
  }
  resetInterpreter(interpreter);
}

void resetInterpreter(EventInterpreter& interpreter) {
  interpreter.mapId = 0;
  interpreter.mapEventId = -1;
  interpreter.commonEventIndex = -1;
  interpreter.waitMessage = 0;
  interpreter.waitForcedRoutes = 0;
  interpreter.waitKey = 0;
  interpreter.waitFrames = 0;
  interpreter.line = 0;
  interpreter.commandList.reset();
  interpreter.currentCommand = nullptr;
  interpreter.children.clear();
  std::fill_n(interpreter.branchState.begin(), kBranchSlotsClearedAtStart, 0);
  interpreter.loopIndents.clear();
  // The counts of loops a script left open stay for the next script (a loop
  // end outside any loop reads the last one), but no more of them than
  // loops can nest: a parallel script that ends inside its loop leaves one
  // every time it runs.
  if (interpreter.loopCounters.size() > kBranchSlots)
    interpreter.loopCounters.erase(interpreter.loopCounters.begin(),
                                   interpreter.loopCounters.end() - static_cast<std::ptrdiff_t>(kBranchSlots));
  interpreter.lastKeyCode = 0;
  interpreter.lastPadCode = 0;
  interpreter.returnDestination = 0;
  interpreter.returnSource = 0;
  // A window still showing this script's message must not reach back into
  // the next one.
  handOverWaits(&interpreter, nullptr);
}

// The line becomes -1 and the list and open loops go. When the screen state was replaced, it
// returns early and mapEventId keeps its value. Otherwise the main interpreter at depth 0 with a
// map event ends that event's turn through the service, if one is set, and mapEventId becomes -1
// for every interpreter.
void finishInterpreter(EventInterpreter& interpreter) {
  interpreter.commandList.reset();
  interpreter.currentCommand = nullptr;
  interpreter.line = -1;
  interpreter.loopIndents.clear();
  if (screenState.stateReplaced) return;
  if (interpreter.isMain && interpreter.callDepth == 0 && interpreter.mapEventId != -1 &&
      interpreterServices.endEventTurn)
    interpreterServices.endEventTurn(interpreter.mapEventId);
  interpreter.mapEventId = -1;
}

// The reset comes first because it clears mapId and the event ids that are set next.
void startScript(EventInterpreter& interpreter, std::shared_ptr<const CommandList> commands, int32_t mapId,
                 int32_t mapEventId, int32_t commonEventIndex) {
  resetInterpreter(interpreter);
  interpreter.mapId = mapId;
  interpreter.mapEventId = mapEventId;
  interpreter.commonEventIndex = commonEventIndex;
  startCommands(interpreter, std::move(commands));
}

// Unlike startScript, this keeps the map, the event ids, the waits, the children and the open
// loops. Only the list, the line and branch slots 0-49 are renewed.
void startCommands(EventInterpreter& interpreter, std::shared_ptr<const CommandList> commands) {
  interpreter.commandList = std::move(commands);
  interpreter.currentCommand = nullptr;
  interpreter.line = 0;
  std::fill_n(interpreter.branchState.begin(), kBranchSlotsClearedAtStart, 0);
}
