// The string-input box drawn for the script that waits for typed text.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "builder/database_writer.h"
#include "core/screen_geometry.h"
#include "data/database_model.h"
#include "interpreter/text_input_box.h"
#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/graph.h"
#include "platform/handles.h"
#include "platform/pixels.h"
#include "platform/text_input.h"
#include "platform/window.h"
#include "script_harness.h"
#include "state/system_state.h"

namespace {

// Every colour slot starts at this value, so any slot drawTextInputBox leaves alone still reads
// kUnset.
constexpr uint32_t kUnset = 0x00ABCDEFu;
using Colours = std::array<uint32_t, 17>;

class TextInputBoxTest : public InterpreterTest {
 protected:
  // The screen is 64 × 48 at scale 2, so positions in the test are in drawing pixels.
  void SetUp() override {
    InterpreterTest::SetUp();
    savedScale_ = screenScale;
    savedSystem_ = systemDatabase;
    screenScale = 2;
    kitSetScreenMode(64, 48, 32, 60);
    kitDeleteAllGraphs();
    kitResetDrawingForScreen();
    kitSetBlendMode(0, 255);
    kitClearDrawTarget();
    kitSetDefaultFontName("ＭＳ ゴシック");
    kitSetDefaultFontSize(16);
    kitSetDefaultFontType(7);
    kitSetTextInputColors(kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,
                          kUnset, kUnset, kUnset, kUnset, kUnset, kUnset);

    // System Database type 12, the text palette: data 10 to 12 colour the box.
    systemDatabase = Database();
    systemDatabase.kind = kSystemDatabase;
    // Entries 10 to 12 give the box's colours. The values -5 and 300 are out of range, and
    // expectedColours shows them clamped to 0 and 255.
    std::vector<DemoEntry> palette(13, DemoEntry{"", {0, 0, 0}, {}});
    palette[10].numbers = {-5, 20, 30};
    palette[11].numbers = {40, 50, 60};
    palette[12].numbers = {70, 80, 300};
    // Twelve filler types make the palette type 12.
    for (int type = 0; type < 12; ++type) addDatabaseType(systemDatabase, "t", {"n"}, {1000}, {{"", {0}, {}}});
    addDatabaseType(systemDatabase, "palette", {"r", "g", "b"}, {1000, 1001, 1002}, palette);

    systemState = SystemState();
    // With screenScale 2, the cursor is expected at x 6, twice the 3 set here.
    systemState.systemValue40 = 3;
    systemState.systemValue41 = 2;
  }
  void TearDown() override {
    // Font type 7 from SetUp and any open entries would otherwise carry into the next test.
    kitSetDefaultFontType(0);
    kitReleaseAllHandles(KitHandleType::TextInput);
    systemDatabase = savedSystem_;
    systemState = SystemState();
    screenScale = savedScale_;
    InterpreterTest::TearDown();
  }

  // The main interpreter waits for a called common event whose script
  // opened a text entry.
  void openEntryInCalledEvent() {
    // drawTextInputBox has to find the entry through the main interpreter's called child, not on
    // the main interpreter itself.
    start(mainInterpreter, ScriptBuilder().add(script::kComment));
    EventInterpreter called;
    called.textInputHandle = kitMakeTextInput(50, 1, 0, 0);
    ASSERT_GT(called.textInputHandle, 0);
    kitActivateTextInput(called.textInputHandle);
    mainInterpreter.addChild(std::move(called));
  }

  // Slots 0 to 9 come from palette entries 10 to 12, and slots 10 to 16 stay unset.
  static Colours expectedColours() {
    const uint32_t typed = kitMakeColor(0, 20, 30);
    const uint32_t composition = kitMakeColor(40, 50, 60);
    const uint32_t mode = kitMakeColor(70, 80, 255);
    return {typed, typed, composition, typed, mode, typed, mode, 0, 0, 0,
            kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
  }

 private:
  int32_t savedScale_ = 1;
  Database savedSystem_;
};

TEST_F(TextInputBoxTest, TheEntryOfACalledEventIsDrawnInThePaletteColours) {
  openEntryInCalledEvent();
  drawTextInputBox(mainInterpreter);
  EXPECT_EQ(kitGetTextInputColors(), expectedColours());
  // The cursor of the empty entry stands at the box position, in drawing
  // pixels.
  EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, 6, 5) & 0xFFFFFFu, kitMakeColor(0, 20, 30) & 0xFFFFFFu);
  // Left of the box at x 2 the back buffer stays black.
  EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, 2, 5) & 0xFFFFFFu, 0u);
}

TEST_F(TextInputBoxTest, TheFontStyleVariableChoosesTheKitsFontType) {
  openEntryInCalledEvent();
  // Styles 0 to 3 map to font types 0, 34, 1 and 35.
  const std::array<int, 4> types = {0, 34, 1, 35};
  for (int32_t style = 0; style < 4; ++style) {
    systemState.systemValue42 = style;
    drawTextInputBox(mainInterpreter);
    EXPECT_EQ(kitGetDefaultFontType(), types[static_cast<size_t>(style)]) << style;
  }
}

TEST_F(TextInputBoxTest, WithoutAnOpenEntryNothingIsDrawnOrSet) {
  start(mainInterpreter, ScriptBuilder().add(script::kComment));
  mainInterpreter.addChild(EventInterpreter());
  drawTextInputBox(mainInterpreter);
  Colours unset;
  unset.fill(kUnset);
  EXPECT_EQ(kitGetTextInputColors(), unset);
  // The font type stays at the 7 set in SetUp.
  EXPECT_EQ(kitGetDefaultFontType(), 7);
  EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, 6, 5) & 0xFFFFFFu, 0u);
}

}  // namespace
