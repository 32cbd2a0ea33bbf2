#pragma once
// STAND-IN until the window work lands: the message and choice windows
// that start-up, the title/reset pass and the frame body call. Sound lives
// in sound_*.h, graphics and fonts in their own files. Each entry point keeps
// the effect its callers rely on where that is cheap (the window globals);
// the rest does nothing yet. The window work replaces this file and its .cpp.

#include <cstdint>
#include <string>

#include "media/text_renderer.h"

struct MessageWindow {
  TextRenderer renderers[2];
  int32_t skinHandle = -1;
  bool open = false;
};

struct ChoiceWindow {
  TextRenderer renderer;
  int32_t rowCount = 0;
  int32_t cursor = 0;
  bool open = false;
  bool skinsLoaded = false;
};

// The map scene's two windows, published for the interpreter, the graphics
// restore and the rebuild after a state replacement.
extern ChoiceWindow* activeChoiceWindow;
extern MessageWindow* activeMessageWindow;

void loadMessageSkin(MessageWindow& window);
void resetMessage(MessageWindow& window);
void updateMessageWindow(MessageWindow& window);
void drawMessageCursor(MessageWindow& window);
void loadChoiceSkins(ChoiceWindow& window);
void releaseChoiceSkins(ChoiceWindow& window);
void closeChoice(ChoiceWindow& window);
void updateChoiceWindow(ChoiceWindow& window);
void drawChoiceWindow(ChoiceWindow& window);

