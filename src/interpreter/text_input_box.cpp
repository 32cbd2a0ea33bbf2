/*
 * Draws the open text entry on each call. It finds the entry on the innermost first child of the
 * interpreter, colours it from the System Database's text palette, and takes the font type and
 * position from system values 42, 40 and 41.
 */
#include "interpreter/text_input_box.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "interpreter/event_interpreter.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/text_input.h"
#include "state/system_state.h"

namespace {

// System Database type 12, the text palette; data 10 to 12 colour the box.
constexpr int kTextPaletteType = 12;
constexpr int kTypedTextColour = 10;
constexpr int kCompositionColour = 11;
constexpr int kModeTextColour = 12;

// The kit's font types for system variable 42: plain, smoothed, edged,
// smoothed and edged.
constexpr std::array<int, 4> kFontTypeOfStyle = {0, 34, 1, 35};

int64_t paletteColour(int data) {
  auto channel = [data](int field) {
    // Each negative colour channel from the database becomes 0.
    return std::max(0, getDatabaseInt(systemDatabase, kTextPaletteType, data, field));
  };
  return kitMakeColor(channel(0), channel(1), channel(2));
}

}  // namespace

void drawTextInputBox(EventInterpreter& interpreter) {
  // The entry belongs to the deepest first child, so nested scripts draw the innermost one's box;
  // a zero handle means no entry is open.
  EventInterpreter* running = &interpreter;
  while (!running->children.empty()) running = &running->children.front();
  if (running->textInputHandle == 0) return;

  const int64_t typed = paletteColour(kTypedTextColour);
  const int64_t composition = paletteColour(kCompositionColour);
  const int64_t modeText = paletteColour(kModeTextColour);
  constexpr int64_t kBlack = 0;
  constexpr int64_t kKeep = -1;
  kitSetTextInputColors(typed, typed, composition, typed, modeText, typed, modeText, kBlack, kBlack, kBlack, kKeep,
                        kKeep, kKeep, kKeep, kKeep, kKeep, kKeep);

  // Out-of-range styles are clamped, so 7 draws as style 3 and -1 as style 0.
  const int32_t style = std::clamp(systemState.systemValue42, 0, 3);
  kitSetDefaultFontType(kFontTypeOfStyle[static_cast<size_t>(style)]);
  kitDrawTextInput(systemState.systemValue40 * screenScale, systemState.systemValue41 * screenScale,
                   running->textInputHandle, 1);
}
