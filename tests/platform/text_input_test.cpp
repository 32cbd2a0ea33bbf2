/*
 * Drives text-input boxes by feeding hand-built SDL events to kitTextInputHandleEvent, then reads
 * back the text, the state and the composition. The type, compose and press helpers build
 * text-input, editing and key-down events. TearDown releases every text-input handle, so each test
 * starts with no boxes.
 */
#include "platform/text_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/draw_state.h"
#include "platform/fonts.h"
#include "platform/pixels.h"
#include "platform/text_input_sink.h"

namespace {

void type(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event is zeroed and the copy leaves the last byte alone, so the text stays terminated even
  // when cut.
  std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
  kitTextInputHandleEvent(e);
}

void compose(const char* text, int cursor) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
  e.edit.start = cursor;
  kitTextInputHandleEvent(e);
}

void press(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  kitTextInputHandleEvent(e);
}

std::string textOf(int32_t box) {
  std::string out;
  EXPECT_EQ(kitGetTextInputText(out, box), 0);
  return out;
}

class TextInputTest : public ::testing::Test {
 protected:
  void TearDown() override { kitReleaseAllHandles(KitHandleType::TextInput); }
};

TEST_F(TextInputTest, TakesTypedCharactersBackspaceAndEnter) {
  // The arguments, as the tests use them, are a byte limit, whether Esc may cancel, single-byte
  // characters only, and digits only.
  int32_t box = kitMakeTextInput(100, 1, 0, 0);
  ASSERT_GT(box, 0);
  ASSERT_EQ(kitActivateTextInput(box), 0);
  type("ab");
  type("日本");
  EXPECT_EQ(textOf(box), "ab日本");
  press(SDLK_BACKSPACE);
  EXPECT_EQ(textOf(box), "ab日");
  press(SDLK_LEFT);
  press(SDLK_LEFT);
  type("X");
  EXPECT_EQ(textOf(box), "aXb日");
  press(SDLK_DELETE);
  EXPECT_EQ(textOf(box), "aX日");
  // The check reads 0 while typing, 1 after Enter and 2 after a cancel by Esc.
  EXPECT_EQ(kitCheckTextInput(box), 0);
  press(SDLK_RETURN);
  EXPECT_EQ(kitCheckTextInput(box), 1);
  // A finished box takes no more typing.
  type("zz");
  EXPECT_EQ(textOf(box), "aX日");
  // Finishing a box also clears the active box, so it reads 0.
  EXPECT_EQ(kitActiveTextInput(), 0);
}

TEST_F(TextInputTest, EscCancelsOnlyWhenAllowed) {
  int32_t strict = kitMakeTextInput(10, 0, 0, 0);
  kitActivateTextInput(strict);
  press(SDLK_ESCAPE);
  EXPECT_EQ(kitCheckTextInput(strict), 0);
  int32_t lenient = kitMakeTextInput(10, 1, 0, 0);
  kitActivateTextInput(lenient);
  type("q");
  press(SDLK_ESCAPE);
  EXPECT_EQ(kitCheckTextInput(lenient), 2);
  EXPECT_EQ(textOf(lenient), "q");
  // Only the active box hears keys.
  EXPECT_EQ(kitCheckTextInput(strict), 0);
}

TEST_F(TextInputTest, LimitsAndFilters) {
  int32_t box = kitMakeTextInput(4, 0, 0, 0);
  kitActivateTextInput(box);
  // The limit is 4 bytes. "ab" takes 2, and the 3-byte 日 would make 5, so it is dropped and typing
  // stops there.
  type("ab日c");  // the 3-byte character does not fit; nothing after it is taken either
  EXPECT_EQ(textOf(box), "ab");
  kitSetTextInputText("xyz日本", box);
  // Set text is cut by the same byte rule: "xyz" is 3 bytes, and 日 would make 6.
  EXPECT_EQ(textOf(box), "xyz");
  int32_t numbers = kitMakeTextInput(20, 0, 0, 1);
  kitActivateTextInput(numbers);
  type("1a-2.5あ\x01");
  // The number filter keeps digits, '-' and '.', and drops letters, wide characters and control
  // bytes.
  EXPECT_EQ(textOf(numbers), "1-2.5");
  int32_t single = kitMakeTextInput(20, 0, 1, 0);
  kitActivateTextInput(single);
  type("aあｱb");
  // The single-byte box keeps the half-width katakana ｱ but drops あ.
  EXPECT_EQ(textOf(single), "aｱb");
}

TEST_F(TextInputTest, CompositionIsShownButNotTyped) {
  int32_t box = kitMakeTextInput(50, 1, 0, 0);
  kitActivateTextInput(box);
  type("a");
  compose("にほ", 2);
  EXPECT_EQ(kitTextInputComposition(box), "にほ");
  // Keys belong to the input method while it composes.
  press(SDLK_BACKSPACE);
  press(SDLK_RETURN);
  EXPECT_EQ(textOf(box), "a");
  EXPECT_EQ(kitCheckTextInput(box), 0);

  kitResetDrawingForScreen();
  kitSetBlendMode(0, 255);
  kitSetDefaultFontName("ＭＳ ゴシック");
  kitSetDefaultFontSize(16);
  // Only the first and third colour slots are given, white and blue; every other slot is -1.
  kitSetTextInputColors(kitMakeColor(255, 255, 255), -1, kitMakeColor(0, 0, 255), -1, -1, -1, -1, -1, -1, -1, -1,
                        -1, -1, -1, -1, -1, -1);
  ASSERT_EQ(kitDrawTextInput(0, 0, box, 1), 0);
  // The composition's background starts behind the typed "a".
  EXPECT_EQ(kitGetGraphPixel(kKitBackBuffer, 9, 1) & 0xFFFFFF, 0x0000FFu);

  // Typed text commits the composition, which then reads as empty.
  type("日本");
  EXPECT_EQ(kitTextInputComposition(box), "");
  EXPECT_EQ(textOf(box), "a日本");
  // With the input method disabled, editing events set no composition.
  kitEnableIme(0);
  compose("ご", 1);
  EXPECT_EQ(kitTextInputComposition(box), "");
  kitEnableIme(1);
}

TEST_F(TextInputTest, DeletedOrBadHandlesAreRefused) {
  int32_t box = kitMakeTextInput(10, 1, 0, 0);
  kitActivateTextInput(box);
  // Deleting the active box leaves no box active, and every later use of its handle is refused
  // with -1.
  EXPECT_EQ(kitDeleteTextInput(box), 0);
  EXPECT_EQ(kitActiveTextInput(), 0);
  type("late");  // no box listens any more
  std::string out;
  EXPECT_EQ(kitGetTextInputText(out, box), -1);
  EXPECT_EQ(kitCheckTextInput(box), -1);
  EXPECT_EQ(kitDeleteTextInput(box), -1);
  EXPECT_EQ(kitActivateTextInput(12345678), -1);
  EXPECT_EQ(kitDrawTextInput(0, 0, box, 1), -1);
}

}  // namespace
