#pragma once
// STAND-IN until the window and sound work lands: the message and choice
// windows and the sound manager that start-up, the title/reset pass and the
// frame body call. Each entry point keeps the effect its callers rely on
// where that is cheap (stopping sounds, the window globals); the rest does
// nothing yet. The media work replaces this file and its .cpp.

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

// Sound. kind 0 BGM, 1 BGS, 2 SE; item -1 stops the kind.
struct SoundManager {
  int32_t playing[3] = {-1, -1, -1};
  int32_t tableSizes[3] = {0, 0, 0};
  // The BGM's and BGS's playing frequency in percent. Scripts change it
  // (system variables 96 and 98); the system state keeps its own saved
  // copies apart from it.
  int32_t frequency[2] = {100, 100};
};
extern SoundManager soundManager;
void playSound(int kind, int32_t item, int fade, int option, int position);
void updateSound();
void sizeSoundTables();
void stopSe(int option);
void releaseSounds(int flag);
// Stops and forgets the sound loaded for a System Database item of a kind.
void releaseListedSound(int kind, int32_t item);
// Empties the lists of playing sounds.
void clearPlayingSoundLists();
// Kind 0 BGM, 1 BGS; other kinds read 100 and ignore a change.
int32_t soundFrequency(int kind);
void setSoundFrequency(int kind, int32_t percent);
void loadSoundFile(int kind, const std::string& name, int32_t slot);
void getMidiPlayer();
void clearMidiList();
