#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/game_ini.h"
#include "app/game_ini_file.h"
#include "core/globals.h"
#include "data/file_layer.h"
#include "i18n/translate.h"
#include "platform/end_signals.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/queued_writes.h"
#include "platform/system.h"

namespace {

// Larger files lie outside the format; their first bytes are enough.
constexpr int64_t maximumIniBytes = 5000;

bool iniRead = false;
// The file's text as this run last knew it on disk (read or written), so
// that a write that would change nothing is not made. Empty when unknown.
std::string iniOnDisk;
bool iniOnDiskKnown = false;

std::string readIniText(const std::string& path) {
  int32_t handle = fileOpen(path);
  if (handle == 0) return {};
  std::string text;
  int64_t size = std::min(fileSize(path), maximumIniBytes);
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    int64_t got = fileRead(text.data(), size, handle);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  kitReleaseHandle(handle);
  // The text ends at the first zero byte, as the file was always read.
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace

bool gameIniWasRead() { return iniRead; }
void forgetGameIniRead() {
  iniRead = false;
  iniOnDisk.clear();
  iniOnDiskKnown = false;
}

void readGameIni(int* start, int* softMode, int* windowMode, int* seAndBgm, int* frameSkip) {
  int startValue = 0;
  const std::string path = exeFolder + "Game.ini";
  std::string text = readIniText(path);
  gameIniSettings = parseGameIni(text, &startValue);
  iniRead = true;
  // Only a plain file read whole is known: a longer one, or one with a zero
  // byte, is rewritten.
  std::error_code error;
  const auto plainSize = std::filesystem::file_size(path, error);
  iniOnDiskKnown = !error && !text.empty() && plainSize == text.size() &&
                   static_cast<int64_t>(text.size()) < maximumIniBytes;
  iniOnDisk = iniOnDiskKnown ? std::move(text) : std::string();
  if (start) *start = startValue;
  if (softMode) *softMode = gameIniSettings.softModeFlag;
  if (windowMode) *windowMode = gameIniSettings.windowModeFlag;
  if (seAndBgm) *seAndBgm = gameIniSettings.seAndBgm;
  if (frameSkip) *frameSkip = gameIniSettings.frameSkip;
}

bool writeGameIni(int startValue, int frameSkipValue) {
  const std::string path = exeFolder + "Game.ini";
  const std::string text = formatGameIni(gameIniSettings, startValue, frameSkipValue, translateUtf8(gameIniFormat));
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // A start marked in the file is taken back by an end at once while the
  // file is still the one the mark made: the next start would show a
  // failed start that never was.
  const bool marks = startValue == 1 && kitKeepFileForSignalEnd(path);
  // A second signal meanwhile lets the write under way finish whole (this
  // one, or one of the file queued before it), begins no other and ends
  // the program then.
  KitEndAfterWriteStretch stretch;
  kitAwaitQueuedWrites(path);
  const bool written =
      !kitSignalEndAsked() && kitWriteFileSafely(path, std::span<const uint8_t>(bytes, text.size()));
  // Settled before anything can end the program: the kept bytes go back
  // only over the mark, never over a write without it.
  if (written && marks) kitNoteKeptFileWritten();
  else if (written || marks) kitDropKeptFile();
  if (stretch.leave()) kitEndForSignal();
  if (written) {
    iniOnDisk = text;
    iniOnDiskKnown = true;
    return true;
  }
  iniOnDiskKnown = false;
  kitShowMessageBox(translateUtf8("書き込みエラー"),
                    translateUtf8("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
                    KitMessageBoxKind::Error);
  return false;
}

GameIniWrite writeGameIniIfChanged(int startValue, int frameSkipValue, bool aside) {
  std::string text = formatGameIni(gameIniSettings, startValue, frameSkipValue, translateUtf8(gameIniFormat));
  if (iniOnDiskKnown && text == iniOnDisk) return GameIniWrite::Unchanged;
  if (!aside) return writeGameIni(startValue, frameSkipValue) ? GameIniWrite::Written : GameIniWrite::Failed;
  // Later reads and writes of the file wait for this one, and the program's
  // end waits for it too.
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // A kept file is put back only while the mark is there: once this write
  // has renamed the file into place, never.
  kitQueueSafeWrite(exeFolder + "Game.ini", std::move(bytes));
  iniOnDisk = std::move(text);
  iniOnDiskKnown = true;
  return GameIniWrite::Queued;
}
