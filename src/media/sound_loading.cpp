#include "media/sound_loading.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/path_helpers.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/file_layer.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "media/midi_player.h"
#include "media/sound_manager.h"
#include "media/sound_report_location.h"
#include "platform/sound.h"

namespace {

constexpr char16_t kReadError[] = u"音声ファイル読み込みエラー";

std::string fileName(int kind, int32_t item) { return getDatabaseString(systemDatabase, kind + 1, item, 0); }

// Reads a file of the data folder by the name the game gives; false for a
// missing file and for a name that would leave the game folder.
bool readDataFile(const std::string& name, std::vector<uint8_t>& bytes) {
  if (!isSafeGamePath(dataFolderName + name)) return false;
  return fileReadWhole(dataPath + name, bytes);
}

// Music keeps its file and decodes while playing, honouring the loop
// points stored with it; effects are decoded at once and loop nowhere.
void chooseLoadSettings(int kind) {
  const bool effect = kind == kSoundSe;
  kitSetSoundStorageType(effect ? 0 : 2);
  kitIgnoreSoundLoopInfo(effect ? 1 : 0);
}

void ensureMidiFlag(int32_t slot) {
  auto& flags = soundManager.midiFlags;
  if (slot >= 0 && static_cast<size_t>(slot) >= flags.size()) flags.resize(static_cast<size_t>(slot) + 1, 0);
}

int32_t loadFromBytes(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  const int32_t handle = kitLoadSoundFromBytes(std::move(bytes));
  if (handle != -1) soundManager.baseFrequency[handle] = kitGetSoundFrequency(handle);
  return handle;
}

// The decimal digits at `at`, saturating at the largest 32-bit value.
int32_t digitsAt(const std::vector<uint8_t>& bytes, size_t at) {
  int64_t value = 0;
  for (; at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9'; ++at)
    value = std::min<int64_t>(INT32_MAX, value * 10 + (bytes[at] - '0'));
  return static_cast<int32_t>(value);
}

// A loop start the kit found stored with the file (a WAV's sampler chunk)
// counts like a tag when the tag scan found none: otherwise the file's own
// loop would wrap back to the very beginning while keeping its own end.
void keepFileLoopStart(int32_t handle) {
  SoundManager& m = soundManager;
  if (m.loopStartSamples.count(handle) != 0) return;
  const int64_t start = kitGetSoundLoopPointSamples(handle);
  if (start > 0) m.loopStartSamples[handle] = static_cast<int32_t>(std::min<int64_t>(start, INT32_MAX));
}

bool bytesAt(const std::vector<uint8_t>& bytes, size_t at, const char* text) {
  const size_t n = std::strlen(text);
  return at + n <= bytes.size() && std::memcmp(bytes.data() + at, text, n) == 0;
}

}  // namespace

bool isMidiName(const std::string& path) {
  const std::string tail = path.size() > 5 ? path.substr(path.size() - 5) : path;
  return tail.find(".mid") != std::string::npos || tail.find(".MID") != std::string::npos;
}

bool containsMidi(const std::string& name) {
  return name.find(".mid") != std::string::npos || name.find(".MID") != std::string::npos;
}

bool isImageName(const std::string& path) {
  for (const char* extension : {".png", ".PNG", ".jpg", ".JPG"})
    if (path.find(extension) != std::string::npos) return true;
  return false;
}

bool loadListedSound(int kind, int32_t item) {
  SoundManager& m = soundManager;
  if (item == -1 || !soundKindEnabled(kind)) return true;
  // A value below -1 (read from a variable) names no entry and no file.
  if (item < -1) {
    reportMissingSoundItem(kind, item);
    return false;
  }
  if (kind == kSoundBgm && item >= 0 && static_cast<size_t>(item) < m.midiFlags.size() &&
      m.midiFlags[static_cast<size_t>(item)] == 1)
    return false;
  if (item >= listedSoundCount(kind)) return true;
  chooseLoadSettings(kind);
  if (itemSoundHandle(kind, item) != 0) return true;

  const int type = kind + 1;
  const std::string name = fileName(kind, item);
  // Shared with the sound, which keeps the file to decode while playing.
  const auto shared = std::make_shared<std::vector<uint8_t>>();
  const std::vector<uint8_t>& bytes = *shared;
  if (!readDataFile(name, *shared)) {
    const std::string detail =
        name.empty() ? formatMessage(translateUtf8(u"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。"),
                                     type, item)
                     : formatMessage(translateUtf8(u"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません"), type, item, dataPath + name);
    reportError(true, translateUtf8(kReadError), detail, soundReportLocation());
    return false;
  }
  if (kind != kSoundBgm && containsMidi(name)) {
    const char16_t* key = kind == kSoundBgs ? u"音声ファイル読み込みエラー  BGSにMIDIが設定されています"
                                            : u"音声ファイル読み込みエラー\u3000SEにMIDIが設定されています";
    reportError(true, translateUtf8(key), name, soundReportLocation());
    return false;
  }
  const int32_t handle = loadFromBytes(shared);
  if (handle == -1) return false;
  m.itemHandles[static_cast<size_t>(kind)][item] = handle;
  if (kind != kSoundSe) {
    readOggLoopTags(handle, bytes);
    keepFileLoopStart(handle);
  }
  return true;
}

void prepareSoundList() {
  SoundManager& m = soundManager;
  if (m.midiFlags.empty()) sizeSoundTables();
  const int32_t listed = listedSoundCount(kSoundBgm);
  for (int32_t i = 0; i < listed; ++i) {
    const std::string name = fileName(kSoundBgm, i);
    if (!isMidiName(dataFolderName + name)) continue;
    ensureMidiFlag(i);
    std::vector<uint8_t> bytes;
    if (!readDataFile(name, bytes)) {
      reportError(true, translateUtf8(u"MIDI読み込みエラー"),
                  formatMessage(translateUtf8(u"[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n"), 1, i, name), "");
      m.midiFlags[static_cast<size_t>(i)] = -1;
      continue;
    }
    if (midiPlayerReady())
      callMidi(getMidiPlayer().addListFromMemory, bytes.data(), static_cast<int32_t>(bytes.size()), 1, i + 1);
    m.midiFlags[static_cast<size_t>(i)] = 1;
  }
  m.listsPrepared = true;
}

void loadSoundFile(int kind, int32_t slot, const std::string& name) {
  SoundManager& m = soundManager;
  if (kind < 0 || kind > 2) return;
  const std::string path = dataFolderName + name;
  auto& cache = fileSoundHandles(kind);
  // Only BGM items have MIDI flags: a BGS named like a MIDI file is an
  // ordinary sound and must not mark the BGM item of the same number.
  const bool midi = kind == kSoundBgm && isMidiName(path);
  if (kind == kSoundBgm && slot >= 0) {
    ensureMidiFlag(slot);
    m.midiFlags[static_cast<size_t>(slot)] = midi ? 1 : 0;
  }
  if (!midi && cache.count(path) != 0) return;

  if (isImageName(path)) {
    reportError(true, translateUtf8(u"音声ファイル読み込みエラー\u3000強制終了の可能性があります"),
                formatMessage(translateUtf8(u"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります"), path),
                soundReportLocation());
  }
  // Shared with the sound, which keeps the file to decode while playing.
  const auto shared = std::make_shared<std::vector<uint8_t>>();
  const std::vector<uint8_t>& bytes = *shared;
  if (!readDataFile(name, *shared)) {
    reportError(true, translateUtf8(kReadError), formatMessage(translateUtf8(u"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n"), path),
                "");
    return;
  }
  if (midi) {
    if (midiPlayerReady())
      callMidi(getMidiPlayer().addListFromMemory, bytes.data(), static_cast<int32_t>(bytes.size()), 1, slot + 1);
    return;
  }
  if (kind == kSoundBgm) callMidi(getMidiPlayer().deleteListItem, slot + 1);
  chooseLoadSettings(kind);
  const int32_t handle = loadFromBytes(shared);
  if (handle == -1) return;
  cache[path] = handle;
  if (kind == kSoundBgm) readOggLoopTags(handle, bytes);
  if (kind != kSoundSe) keepFileLoopStart(handle);
}

int32_t fileSoundHandle(int kind, const std::string& name) {
  if (kind < 0 || kind > 2) return 0;
  const auto& cache = fileSoundHandles(kind);
  const auto it = cache.find(dataFolderName + name);
  return it == cache.end() ? 0 : it->second;
}

void readOggLoopTags(int32_t handle, const std::vector<uint8_t>& bytes) {
  int32_t start = 0, length = 0;
  const size_t scanned = std::min<size_t>(bytes.size(), 1000);
  for (size_t at = 0; at < scanned; ++at) {
    if (bytes[at] != 'L') continue;
    if (bytesAt(bytes, at, "LOOPSTART=")) start = digitsAt(bytes, at + 10);
    if (bytesAt(bytes, at, "LOOPLENGTH=")) length = digitsAt(bytes, at + 11);
  }
  SoundManager& m = soundManager;
  if (start != 0) m.loopStartSamples[handle] = start;
  if (length != 0) m.loopEndSamples[handle] = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{start} + length));
}
