/*
 * Opens the MIDI player with the sound font that findMidiSoundFont picks, the font read aside; on
 * failure it logs the reason, shows a warning box and returns false.
 */
#include "media/midi_startup.h"

#include <string>

#include "i18n/translate.h"
#include "media/midi_player.h"
#include "media/midi_sound_font.h"
#include "platform/log.h"
#include "platform/system.h"

bool startMidiPlayer(MidiFontLoad when) {
  std::string error;
  if (openMidiPlayerAside(findMidiSoundFont(), error, when)) return true;
  kitLogAdd("MIDI: " + error + "\n");
  kitShowMessageBox(translateUtf8(u"初期化失敗"),
                    std::string(translateUtf8(u"MIDI音源（サウンドフォント）を開けませんでした。\r\nMIDI再生なしで起動します。")) +
                        "\r\n" + error,
                    KitMessageBoxKind::Warning);
  return false;
}
