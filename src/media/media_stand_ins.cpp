#include "media/media_stand_ins.h"

#include "data/database_access.h"
#include "data/database_model.h"

ChoiceWindow* activeChoiceWindow = nullptr;
MessageWindow* activeMessageWindow = nullptr;
SoundManager soundManager;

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

void playSound(int kind, int32_t item, int, int, int) {
  if (kind >= 0 && kind < 3) soundManager.playing[kind] = item;
}
void updateSound() {}
void sizeSoundTables() {
  // Entries of System Database types 1 to 3, plus room for 20 more.
  for (int kind = 0; kind < 3; ++kind) {
    int32_t count = getDatabaseDataCount(systemDatabase, kind + 1);
    soundManager.tableSizes[kind] = (count > 0 ? count : 0) + 20;
  }
}
void stopSe(int) { soundManager.playing[2] = -1; }
void releaseSounds(int) {}
void releaseListedSound(int kind, int32_t item) {
  if (kind >= 0 && kind < 3 && soundManager.playing[kind] == item) soundManager.playing[kind] = -1;
}
void clearPlayingSoundLists() {}
int32_t soundFrequency(int kind) { return kind == 0 || kind == 1 ? soundManager.frequency[kind] : 100; }
void setSoundFrequency(int kind, int32_t percent) {
  if (kind == 0 || kind == 1) soundManager.frequency[kind] = percent;
}
void loadSoundFile(int, const std::string&, int32_t) {}
void getMidiPlayer() {}
void clearMidiList() {}
