/*
 * Fills the function slots of gameStateLinks with calls into sound, graphics, fonts and icons, so
 * the game state can stop music, release graphics and sounds, rebuild fonts and reach playing
 * volumes without depending on the media code. installMediaLinks has to run before the state uses
 * any of these links.
 */
#include "media/media_links.h"

#include "media/font_cache.h"
#include "media/graphic_registry.h"
#include "media/icon_table.h"
#include "media/sound_loop_file.h"
#include "media/sound_manager.h"
#include "media/sound_play.h"
#include "media/sound_variables.h"
#include "state/game_state_links.h"

void installMediaLinks() {
  gameStateLinks.stopMusic = [] {
    playSound(kSoundBgm, -1, 0, 0, -1);
    playSound(kSoundBgs, -1, 0, 0, -1);
  };
  gameStateLinks.releaseGraphics = [] { releaseAllGraphics(); };
  // The default font is selected first, then the icons are reloaded; loadIcons also flushes the
  // font cache.
  gameStateLinks.resetFonts = [] {
    selectDefaultFont();
    loadIcons();
  };
  gameStateLinks.clearFontCache = clearFontCache;
  gameStateLinks.setFontSlot = [](int32_t slot, const std::string& faceName) { setFontSlot(slot, faceName); };
  gameStateLinks.releaseListedSound = [](int kind, int32_t item) { releaseListedSound(kind, item); };
  gameStateLinks.clearPlayingSounds = [] { soundManager.playingSe.clear(); };
  gameStateLinks.playingFrequency = playingSoundTempo;
  gameStateLinks.setPlayingFrequency = setPlayingSoundTempo;
  gameStateLinks.setPlayingVolume = setPlayingSoundVolume;
  gameStateLinks.setMasterVolume = setMasterSoundVolume;
  installLoopFileReader();
}
