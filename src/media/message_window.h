#pragma once
// The message window: it takes the message request of `screenState`, types
// the text out at the game's message speed, honours the text's key waits,
// timed waits and auto-close, shows an animated next cursor while it waits
// for the player, and on closing empties the request and releases the
// waiting script. It draws no frame of its own, only the text and the
// cursor. The map scene owns one; the frame body updates and draws it.

#include <cstdint>

#include "media/text_renderer.h"

struct MessageWindow {
  MessageWindow() = default;
  // The window owns its cursor image: it is never copied.
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  ~MessageWindow();

  TextRenderer messageRenderer;
  bool messageActive = false;
  bool cursorShown = false;  // waits for the player: the next cursor is drawn
  int32_t cursorImage = -1;
  bool textPositioned = false;
  int32_t openDelay = 0;  // updates before the text is drawn and input taken
  int32_t cursorTick = 0;
  int32_t cursorFrameCount = 1;  // frames stacked top to bottom in the image
  int32_t cursorImageWidth = 0;
  int32_t cursorImageHeight = 0;
  bool cursorImageLoaded = false;
};

// The map scene's window, published for the graphics restore and the
// rebuild after a state replacement; null while no scene exists.
extern MessageWindow* activeMessageWindow;

// Loads the next cursor named by System Database type 10, data 0 (file in
// field 0, frame count in field 1) and leaves the window idle.
void loadMessageSkin(MessageWindow& window);
// Closes the message, empties the request and releases the waiting script.
void resetMessage(MessageWindow& window);
void updateMessageWindow(MessageWindow& window);
// Draws the next cursor and the revealed text.
void drawMessageCursor(MessageWindow& window);

// The player answers a message or a choice with the mouse (system
// variable 73).
bool mouseAnswersWindows();
