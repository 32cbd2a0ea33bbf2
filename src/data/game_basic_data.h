#pragma once
// "Game.dat": the game-wide settings the editor writes. Every setting is
// read by its fixed index into one of three lists; the lists only grow, so
// the indexes below stay valid whatever a file holds.

#include <cstdint>
#include <string>
#include <vector>

// Fixed indexes of the named settings in their lists.
namespace gameSetting {
// byte settings
inline constexpr int tileSizeSetting = 0;
inline constexpr int frameRate = 4;
inline constexpr int patternCount = 7;     // 3 or 5 patterns per walking cycle
inline constexpr int halfStepSetting = 8;  // 1: characters step whole tiles
inline constexpr int twoRowSetting = 9;    // 1: characters stand two half rows tall
inline constexpr int codePageSetting = 17;
inline constexpr int drawFilterSetting = 18;  // the kit's sampling mode for drawing
inline constexpr int languageSetting = 20;
inline constexpr int customScreenSize = 21;
// 16-bit settings; move speed i lives at moveSpeedsA + 2i and moveSpeedsB + 2i
inline constexpr int moveSpeedsA = 1;
inline constexpr int moveSpeedsB = 2;
inline constexpr int dataVersion = 15;
inline constexpr int screenWidthSetting = 16;
inline constexpr int screenHeightSetting = 17;
inline constexpr int editorVersion = 18;
// string settings
inline constexpr int gameTitle = 0;
inline constexpr int spreadText = 2;
inline constexpr int fontNames = 3;  // 3 to 6; 3 names the default font
inline constexpr int heroGraphic = 7;
inline constexpr int titleSuffix = 8;
}  // namespace gameSetting

inline constexpr int kByteSettingCount = 35;
inline constexpr int kShortSettingCount = 22;
inline constexpr int kStringSettingCount = 13;

struct GameBasicData {
  std::vector<int8_t> byteSettings;
  std::vector<int16_t> shortSettings;
  int32_t fileIsUtf8 = -1;
  std::vector<std::string> stringSettings;

  GameBasicData();

  int byteAt(int index) const { return byteSettings[static_cast<size_t>(index)]; }
  int shortAt(int index) const { return shortSettings[static_cast<size_t>(index)]; }
  const std::string& stringAt(int index) const { return stringSettings[static_cast<size_t>(index)]; }

  int tileSizeSetting() const { return byteAt(gameSetting::tileSizeSetting); }
  int frameRate() const { return byteAt(gameSetting::frameRate); }
  int codePageSetting() const { return byteAt(gameSetting::codePageSetting); }
  int languageSetting() const { return byteAt(gameSetting::languageSetting); }
  int customScreenSize() const { return byteAt(gameSetting::customScreenSize); }
  int moveSpeedA(int speed) const { return shortAt(gameSetting::moveSpeedsA + 2 * speed); }
  int moveSpeedB(int speed) const { return shortAt(gameSetting::moveSpeedsB + 2 * speed); }
  int dataVersion() const { return shortAt(gameSetting::dataVersion); }
  int screenWidthSetting() const { return shortAt(gameSetting::screenWidthSetting); }
  int screenHeightSetting() const { return shortAt(gameSetting::screenHeightSetting); }
  int editorVersion() const { return shortAt(gameSetting::editorVersion); }
  const std::string& gameTitle() const { return stringAt(gameSetting::gameTitle); }
  const std::string& fontName(int slot) const { return stringAt(gameSetting::fontNames + slot); }
  const std::string& heroGraphic() const { return stringAt(gameSetting::heroGraphic); }
  const std::string& titleSuffix() const { return stringAt(gameSetting::titleSuffix); }
};

extern GameBasicData gameBasicData;

// Reads "Game.dat" at `path` into `data` (normally gameBasicData), in place:
// settings the file does not hold keep their values. 1 when read, 0 when
// the file cannot be opened or is damaged (reported; messages only with
// `showMessages` where the original allowed them to be silenced).
int loadGameBasicData(const std::string& path, bool showMessages, GameBasicData& data = gameBasicData);
