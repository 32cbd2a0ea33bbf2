#include "media/media_links.h"

#include "media/font_cache.h"
#include "media/graphic_registry.h"
#include "media/icon_table.h"
#include "media/media_stand_ins.h"
#include "state/game_state_links.h"

void installMediaLinks() {
  gameStateLinks.stopMusic = [] {
    playSound(0, -1, 0, 0, -1);
    playSound(1, -1, 0, 0, -1);
  };
  gameStateLinks.releaseGraphics = [] { releaseAllGraphics(); };
  gameStateLinks.resetFonts = [] {
    selectDefaultFont();
    loadIcons();
  };
  gameStateLinks.clearFontCache = clearFontCache;
  gameStateLinks.setFontSlot = [](int32_t slot, const std::string& faceName) { setFontSlot(slot, faceName); };
  gameStateLinks.releaseListedSound = releaseListedSound;
  gameStateLinks.clearPlayingSounds = clearPlayingSoundLists;
  gameStateLinks.playingFrequency = soundFrequency;
  gameStateLinks.setPlayingFrequency = setSoundFrequency;
}
