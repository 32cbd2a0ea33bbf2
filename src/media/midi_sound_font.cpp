#include "media/midi_sound_font.h"

#include <cstdlib>
#include <vector>

#include <sys/stat.h>

#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "platform/file_paths.h"
#include "platform/log.h"

namespace {

std::string& chosenFont() {
  static std::string path;
  return path;
}

bool exists(const std::string& path) {
  struct stat s {};
  return !path.empty() && stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

bool hasSoundFontExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension == "sf2" || extension == "sf3";
}

}  // namespace

void setMidiSoundFont(const std::string& path) { chosenFont() = path; }

std::string gameIniSoundFontPath(const std::string& value, std::string& why) {
  std::string path;
  if (!value.empty() && value.front() == '/') {
    path = kitResolvePath(value);
  } else {
    // The folder check refuses "..", drive letters and links that lead out.
    if (!isSafeGamePath(value)) {
      why = "it leaves the game folder";
      return {};
    }
    path = kitResolvePath(exeFolder + value);
  }
  if (!hasSoundFontExtension(path)) {
    why = "it is not a \".sf2\" or \".sf3\" file";
    return {};
  }
  struct stat s {};
  if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) {
    why = "there is no such file";
    return {};
  }
  if (s.st_size > kMaxGameIniSoundFontBytes) {
    why = "it is larger than a sound font needs to be";
    return {};
  }
  return path;
}

std::string findMidiSoundFont() {
  // A font the user or the program asked for is used even when missing, so
  // a wrong name is reported rather than quietly replaced.
  if (!chosenFont().empty()) return chosenFont();
  if (const char* env = std::getenv("KOVA_SOUNDFONT"); env && *env) return env;
  // "Game.ini" may come with a downloaded game: a name it should not use is
  // logged and the system's font plays instead.
  if (!gameIniSettings.soundFont.empty()) {
    std::string why;
    const std::string path = gameIniSoundFontPath(gameIniSettings.soundFont, why);
    if (!path.empty()) return path;
    kitLogAdd("MIDI: the sound font \"" + gameIniSettings.soundFont + "\" of Game.ini is not used: " + why + "\n");
  }
  const std::vector<std::string> candidates = {"/usr/share/sounds/sf2/default-GM.sf2",
                                               "/usr/share/sounds/sf2/TimGM6mb.sf2"};
  for (const std::string& c : candidates)
    if (exists(c)) return c;
  return candidates.back();
}
