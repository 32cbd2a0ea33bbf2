/*
 * Opens the kit's text entry for a typed source of the string operation. startStringInput marks
 * the entry active in screenState and systemState, sets up the default font, then makes and
 * activates the entry. It can fill the entry with the destination's old text. It leaves the
 * handle, destination and prefix on the interpreter for the code that finishes the entry.
 */
#include "interpreter/string_text_input.h"

#include <algorithm>

#include "core/embedded_blocks.h"
#include "core/screen_geometry.h"
#include "core/text_helpers.h"
#include "data/game_basic_data.h"
#include "interpreter/command_arguments.h"
#include "interpreter/string_operation_files.h"
#include "media/font_cache.h"
#include "platform/fonts.h"
#include "platform/text_input.h"
#include "state/screen_state.h"
#include "state/system_state.h"

namespace {

constexpr int32_t kShortestInput = 4;
constexpr int32_t kLongestInput = 5000;
constexpr int32_t kUtf8LengthsFromVersion = 230;
constexpr int kEntryTextSmoothingByte = 14;
constexpr size_t kExtraFontSlot = 4;
constexpr int32_t kTextSizeVariable = 9'000'008;
constexpr int32_t kFontThicknessVariable = 9'000'125;

int32_t systemVariable(int32_t code) { return variableStore.readLocationInt(code); }

// The entry draws with the kit's default font, set up as message text is.
void setUpEntryFont() {
  // The size is the text-size variable times screenScale. The face comes from slot kExtraFontSlot
  // only when that slot exists, has a name and has a nonzero state.
  kitSetDefaultFontSize(systemVariable(kTextSizeVariable) * screenScale);
  const bool extraFace = systemState.fontSlotNames.size() > kExtraFontSlot &&
                         !systemState.fontSlotNames[kExtraFontSlot].empty() &&
                         systemState.fontSlotStates.size() > kExtraFontSlot &&
                         systemState.fontSlotStates[kExtraFontSlot] != 0;
  kitSetDefaultFontName(extraFace ? systemState.fontSlotNames[kExtraFontSlot] : fontCache.defaultFontName, -1);
  kitSetDefaultFontThickness(systemVariable(kFontThicknessVariable));
  const bool smoothing = gameBasicData.byteSettings.size() > static_cast<size_t>(kEntryTextSmoothingByte) &&
                         gameBasicData.byteAt(kEntryTextSmoothingByte) != 0;
  // A nonzero smoothing byte picks font type 0, otherwise 2; a missing byte counts as zero.
  kitSetDefaultFontType(smoothing ? 0 : 2);
  kitEnableIme(1);
}

}  // namespace

int32_t stringInputLength(int32_t requested) {
  int64_t length = requested;
  // For example, 10 becomes 15; 2 becomes 3 and is raised to 4; 4000 becomes 6000 and is cut to
  // 5000. The product is taken in 64 bits, so large requests cannot overflow.
  if (gameDataVersion() < kUtf8LengthsFromVersion || !gameTextIsUtf8()) length = length * 3 / 2;
  return static_cast<int32_t>(std::clamp<int64_t>(length, kShortestInput, kLongestInput));
}

bool startStringInput(EventInterpreter& interpreter, const StringInputRequest& request) {
  if (screenState.stringInputActive) return false;
  // While this flag stays set, the check above makes every further call return false.
  screenState.stringInputActive = 1;
  systemState.stringInputState = 1;
  setUpEntryFont();
  const int32_t handle =
      kitMakeTextInput(stringInputLength(request.maximumLength), request.cancelAllowed ? 1 : 0, 0, 0, 0, 0);
  interpreter.textInputHandle = handle;
  // The kit receives the cancel choice as given, while the interpreter keeps its opposite.
  interpreter.textInputNoCancel = request.cancelAllowed ? 0 : 1;
  kitActivateTextInput(handle);
  if (request.startWithOldText) {
    // The marker turns back into real backslashes for editing.
    kitSetTextInputText(replaceAll(resolveStringArgument(interpreter, request.destination),
                                   std::string(kBackslashMarker), "\\"),
                        handle);
  }
  interpreter.textInputDestination = request.destination;
  interpreter.textInputPrefix = request.prefix;
  return true;
}
