#include "app/game_ini.h"

#include <fmt/printf.h>

#include <cstdlib>
#include <cstring>

#include "app/game_ini_sound_font.h"

const char* const gameIniFormat =
    "Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\n"
    "FrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\n"
    "Old_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";

namespace {

// The decimal number at the start of `text`, reading at most `limit`
// characters (sign included); 0 when none.
int iniLeadingNumber(const std::string& text, size_t limit) {
  std::string field = text.substr(0, limit);
  size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  long long value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    if (value > INT32_MAX) value = INT32_MAX;  // hand-edited nonsense saturates
  }
  return static_cast<int>(negative ? -value : value);
}

// The text after the first "key=", or nullopt-like npos when absent.
size_t valueStart(const std::string& text, const char* key) {
  std::string pattern = std::string(key) + "=";
  size_t at = text.find(pattern);
  return at == std::string::npos ? at : at + pattern.size();
}

void readIniInt(const std::string& text, const char* key, size_t width, int& out) {
  size_t at = valueStart(text, key);
  if (at != std::string::npos) out = iniLeadingNumber(text.substr(at), width);
}

void readLineValue(const std::string& text, const char* key, std::string& out) {
  size_t at = valueStart(text, key);
  if (at == std::string::npos) return;
  size_t end = text.find('\n', at);
  std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  // A line written here ends in CR before its LF; the last character is
  // dropped either way, as the file format always did.
  if (!line.empty()) line.pop_back();
  out = line;
}

// A proxy value comes from a game script; keep it on its own line so it
// cannot add keys to the file.
std::string singleLine(const std::string& value) {
  std::string out;
  for (char c : value)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  return out;
}

}  // namespace

GameIniSettings parseGameIni(const std::string& raw, int* start) {
  std::string text = raw.substr(0, std::min<size_t>(raw.size(), std::strlen(raw.c_str())));
  std::string compact;
  for (char c : text)
    if (c != ' ') compact += c;

  GameIniSettings s;
  int startValue = 0;
  readIniInt(compact, "Start", std::string::npos, startValue);
  readIniInt(compact, "SoftModeFlag", 1, s.softModeFlag);
  readIniInt(compact, "WindowModeFlag", 2, s.windowModeFlag);
  readIniInt(compact, "SEandBGM", 1, s.seAndBgm);
  readIniInt(compact, "FrameSkip", 1, s.frameSkip);
  readLineValue(compact, "Proxy", s.proxy);
  readLineValue(compact, "ProxyPort", s.proxyPort);
  readIniInt(compact, "ScreenShotFlag", 1, s.screenShotFlag);
  readIniInt(compact, "F12_Reset", 1, s.f12Reset);
  readIniInt(compact, "Display_Number", 1, s.displayNumber);
  readIniInt(compact, "Old_DirectX_Use", 1, s.oldDirectXUse);
  readIniInt(compact, "ClipBoard_Use", 1, s.clipBoardUse);
  readIniInt(compact, "MainText_to_ClipBoard", 1, s.mainTextToClipBoard);
  readIniInt(compact, "SelectedText_to_ClipBoard_F2", 1, s.selectedTextToClipBoardF2);
  s.soundFont = readGameIniSoundFont(text);
  if (start) *start = startValue;
  return s;
}

std::string formatGameIni(const GameIniSettings& s, int start, int frameSkip, const std::string& format) {
  std::string text;
  try {
    text = fmt::sprintf(format, start, s.softModeFlag, s.windowModeFlag, s.seAndBgm, frameSkip, singleLine(s.proxy),
                        singleLine(s.proxyPort), s.screenShotFlag, s.f12Reset, s.displayNumber, s.oldDirectXUse,
                        s.clipBoardUse, s.mainTextToClipBoard, s.selectedTextToClipBoardF2);
  } catch (const fmt::format_error&) {
    // A broken translation must not lose the settings: fall back to the
    // format the program ships with.
    text = fmt::sprintf(gameIniFormat, start, s.softModeFlag, s.windowModeFlag, s.seAndBgm, frameSkip,
                        singleLine(s.proxy), singleLine(s.proxyPort), s.screenShotFlag, s.f12Reset, s.displayNumber,
                        s.oldDirectXUse, s.clipBoardUse, s.mainTextToClipBoard, s.selectedTextToClipBoardF2);
  }
  std::string crlf;
  crlf.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf + gameIniSoundFontLine(s.soundFont);
}
