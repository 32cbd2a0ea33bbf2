#include "media/midi_sound_font.h"

#include <cstdlib>
#include <vector>

#include <sys/stat.h>

namespace {

std::string& chosenFont() {
  static std::string path;
  return path;
}

bool exists(const std::string& path) {
  struct stat s {};
  return !path.empty() && stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

}  // namespace

void setMidiSoundFont(const std::string& path) { chosenFont() = path; }

std::string findMidiSoundFont() {
  // A font the user or the program asked for is used even when missing, so
  // a wrong name is reported rather than quietly replaced.
  if (!chosenFont().empty()) return chosenFont();
  if (const char* env = std::getenv("KOVA_SOUNDFONT"); env && *env) return env;
  const std::vector<std::string> candidates = {"/usr/share/sounds/sf2/default-GM.sf2",
                                               "/usr/share/sounds/sf2/TimGM6mb.sf2"};
  for (const std::string& c : candidates)
    if (exists(c)) return c;
  return candidates.back();
}
