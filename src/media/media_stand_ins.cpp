/*
 * Gives the message and choice window calls empty bodies; only the open, cursor and skin flags
 * change, so callers that test them find closed, reset windows.
 */
#include "media/media_stand_ins.h"

ChoiceWindow* activeChoiceWindow = nullptr;
MessageWindow* activeMessageWindow = nullptr;

void loadMessageSkin(MessageWindow&) {}
void resetMessage(MessageWindow& window) { window.open = false; }
void updateMessageWindow(MessageWindow&) {}
void drawMessageCursor(MessageWindow&) {}
void loadChoiceSkins(ChoiceWindow& window) { window.skinsLoaded = true; }
void releaseChoiceSkins(ChoiceWindow& window) { window.skinsLoaded = false; }
void closeChoice(ChoiceWindow& window) {
  window.open = false;
  window.cursor = 0;
}
void updateChoiceWindow(ChoiceWindow&) {}
void drawChoiceWindow(ChoiceWindow&) {}

