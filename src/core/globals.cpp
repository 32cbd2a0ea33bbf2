/*
 * Defines the program-wide settings, tables and maps; gameLocaleName picks a locale name by the
 * atomic code-page index.
 */
#include "core/globals.h"

std::string exeFolder;
std::string dataPath;
std::string dataFolderName = "Data/";
std::string archiveExtension = ".kova";
std::vector<std::string> commandLine;
uint8_t testPlay = 0;

const std::array<std::string, 10> localeNames = {
    "jpn_jpn.932", "jpn_jpn.932",  "KOR_KOR.949", "cht_hkg.950", "chs_chn.936",
    "ENU_USA.1252", "DEU_DEU.1252", "",            "",            "",
};
std::atomic<int32_t> codePageIndex{1};

std::set<int32_t> watchedPictures;
std::set<int32_t> watchedLocations;
std::map<std::string, int32_t> commonEventIndexByName;
std::map<std::string, int32_t> importedCommonFiles;
std::string debugLog;

uintptr_t appInstance = 0;

const std::string& gameLocaleName() {
  static const std::string none;
  // The index is read once into a local, so the bounds check and the lookup see the same value
  // even if another thread changes it.
  const int32_t index = codePageIndex;
  // Negative or too-large indexes give the static empty name, whose reference stays valid.
  if (index < 0 || static_cast<size_t>(index) >= localeNames.size()) return none;
  return localeNames[static_cast<size_t>(index)];
}
