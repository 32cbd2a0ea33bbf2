// The system section of a save file.

#include <bit>
#include <cstring>
#include <utility>

#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/language.h"
#include "core/embedded_blocks.h"
#include "platform/input_devices.h"
#include "state/save_buffer.h"
#include "state/system_state.h"

namespace {

// Texts read from a save whose version is below this value go through upgradeEmbeddedBlocks when
// the caller asks for it; saves at or above it are taken as they are.
constexpr int16_t kSystemBlocksVersion = 125;

// A sound item in the ten spare entries at the end of its type (sounds
// played by file name) or beyond is not kept: the name restores it.
int32_t savedSoundItem(int32_t item, int type) {
  // The count is -1 when the System Database has no list of that type, so the limit becomes -11
  // and an item of -1 or above is saved as -3. With 50 entries the limit is 40: items up to 39 are
  // kept, and 40 or higher become -3.
  const int32_t count = systemDatabase.typeCount() > type ? getDatabaseDataCount(systemDatabase, type) : -1;
  // Both sides are widened to 64 bits, so subtracting 10 from the count cannot wrap.
  return static_cast<int64_t>(item) < static_cast<int64_t>(count) - 10 ? item : -3;
}

// Reads items in order; after the first short read nothing more is read,
// so the fields that follow keep their values.
class SectionReader {
 public:
  // False once any read has run short; readSystemState returns this as its result.
  bool ok() const { return ok_; }
  // The version of the save being read; text16 compares it with kSystemBlocksVersion.
  int16_t version() const { return saveBuffer.version; }

  void byte(uint8_t& v) { if (ok_) ok_ = saveReadByte(v); }
  void int16(int16_t& v) { if (ok_) ok_ = saveReadInt16(v); }
  void int32(int32_t& v) { if (ok_) ok_ = saveReadInt32(v); }
  void skip32() {
    int32_t ignored = 0;
    int32(ignored);
  }
  // Reads into a temporary, so the field keeps its old value when the read fails and only a
  // complete text replaces it.
  void text16(std::string& v, bool upgradeBlocks = false) {
    if (!ok_) return;
    std::string read;
    ok_ = saveReadText16(read);
    if (ok_) v = upgradeBlocks && version() < kSystemBlocksVersion ? upgradeEmbeddedBlocks(read) : std::move(read);
  }
  void text32(std::string& v) { if (ok_) ok_ = saveReadText32(v); }
  // A list grows to the count read, never shrinks, and takes the values
  // from its first entry on.
  template <typename T>
  void list(std::vector<T>& values, void (SectionReader::*readOne)(T&)) {
    int32_t count = 0;
    int32(count);
    if (!ok_) return;
    // Every entry takes at least four bytes.
    if (count < 0 || count > (saveBuffer.size - saveBuffer.position) / 4) {
      // A count that is negative or cannot fit raises the buffer's overrun flag. For example, with
      // 40 bytes left at most 10 entries pass, so a count of 11 fails before any resize.
      saveBuffer.overrun = 1;
      ok_ = false;
      return;
    }
    // With a state list of five and a count of three, entries 0..2 are replaced and entries 3..4
    // keep their values.
    if (values.size() < static_cast<size_t>(count)) values.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok_; ++i) (this->*readOne)(values[static_cast<size_t>(i)]);
  }

 private:
  bool ok_ = true;
};

// Reads the six running values of a stage in the order writeFilterValues writes them; the start
// values come later in the section, after both stages' running values.
void readFilterValues(SectionReader& r, FilterStage& s) {
  r.int32(s.hue);
  r.int32(s.saturation);
  r.int32(s.brightness);
  r.int32(s.blur);
  r.int32(s.hsbFramesLeft);
  r.int32(s.blurFramesLeft);
}

// Reads the six start values and full frame counts of a stage, matching writeFilterStarts.
void readFilterStarts(SectionReader& r, FilterStage& s) {
  r.int32(s.hueStart);
  r.int32(s.saturationStart);
  r.int32(s.brightnessStart);
  r.int32(s.blurStart);
  r.int32(s.hsbFrames);
  r.int32(s.blurFrames);
}

void writeFilterValues(const FilterStage& s) {
  for (int32_t v : {s.hue, s.saturation, s.brightness, s.blur, s.hsbFramesLeft, s.blurFramesLeft}) saveWriteInt32(v);
}

void writeFilterStarts(const FilterStage& s) {
  for (int32_t v : {s.hueStart, s.saturationStart, s.brightnessStart, s.blurStart, s.hsbFrames, s.blurFrames}) {
    saveWriteInt32(v);
  }
}

}  // namespace

// Writes every field in the newest layout, with no version checks. readSystemState must take the
// fields in this same order, and any field added here needs a version gate there. The result is
// always true.
bool writeSystemState(const SystemState& s) {
  saveWriteByte(s.savedFlag1);
  saveWriteByte(s.savedFlag2);
  saveWriteInt32(s.playTimeSeconds);
  saveWriteInt32(s.savedValue1);
  saveWriteInt32(savedSoundItem(s.bgmItem, 1));
  saveWriteInt32(savedSoundItem(s.bgsItem, 2));
  // The draw-rate factor goes out as the raw bits of the float; the reader skips it.
  saveWriteInt32(static_cast<int32_t>(std::bit_cast<uint32_t>(s.drawRateFactor)));
  saveWriteInt32(s.frameSkipLevel);
  for (int32_t v : {s.systemValue0, s.systemValue1, s.systemValue2, s.systemValue3, s.systemValue4, s.systemValue17,
                    s.systemValue18, s.systemValue19, s.systemValue7}) {
    saveWriteInt32(v);
  }
  for (int16_t v : {s.toneRed, s.toneGreen, s.toneBlue, s.toneTargetRed, s.toneTargetGreen, s.toneTargetBlue,
                    s.toneStartRed, s.toneStartGreen, s.toneStartBlue, s.toneFramesLeft, s.toneFrames, s.flashRed,
                    s.flashGreen, s.flashBlue, s.flashFramesLeft, s.flashFrames}) {
    saveWriteInt16(v);
  }
  for (int32_t v : {s.defaultFontSize, s.panoramaItem, s.panoramaScrollX, s.panoramaScrollY, s.fogItem, s.fogScrollX,
                    s.fogScrollY, s.fogBlend, s.fogOpacity}) {
    saveWriteInt32(v);
  }
  saveWriteByte(s.moveDuringEvents);
  saveWriteInt16(s.heroAttachedGraphic);
  saveWriteInt32(s.keyRepeatDelay);
  saveWriteInt32(s.keyRepeatInterval);
  for (int16_t v : {s.systemValue5, s.systemValue6, s.systemValue40, s.systemValue41}) saveWriteInt16(v);
  for (int32_t v : {s.systemValue9, s.systemValue11, s.systemValue10}) saveWriteInt32(v);
  saveWriteByte(s.systemValue14);
  saveWriteInt32(s.scrollSetting);
  saveWriteInt32(s.systemValue21);
  saveWriteInt32(s.systemValue73);
  saveWriteInt32(s.transitionRule);
  saveWriteInt32(s.transitionValue);
  saveWriteByte(s.transitionFlag);
  // Each list is written as its count followed by the entries, the form SectionReader::list
  // expects.
  saveWriteInt32(static_cast<int32_t>(s.followerGraphics.size()));
  for (const auto& name : s.followerGraphics) saveWriteText32(name);
  saveWriteInt32(static_cast<int32_t>(s.followerAttachedGraphics.size()));
  for (int32_t v : s.followerAttachedGraphics) saveWriteInt32(v);
  for (int32_t v : {s.systemValue22, s.panoramaOption, s.fogOption, s.systemValue59, s.systemValue60}) saveWriteInt32(v);
  const KeyConfig& k = s.keyConfig;
  for (int32_t v : {k.keyboardDecide, k.padDecide, k.keyboardCancel, k.padCancel, k.keyboardSub, k.padSub}) {
    saveWriteInt32(v);
  }
  saveWriteInt16(s.systemValue37);
  saveWriteText16(s.systemText1);
  saveWriteText16(s.systemText2);
  saveWriteInt32(s.frameCounter);
  for (int32_t v : {s.bgmVolume, s.bgsVolume, s.seVolume}) saveWriteInt32(v);
  saveWriteText16(s.bgmFile);
  for (int32_t v : {s.bgmVolumePlayed, s.bgmTempoPlayed, s.bgmBalancePlayed}) saveWriteInt32(v);
  saveWriteText16(s.bgsFile);
  for (int32_t v : {s.bgsVolumePlayed, s.bgsTempoPlayed, s.bgsBalancePlayed}) saveWriteInt32(v);
  saveWriteText16(s.panoramaFile);
  saveWriteText16(s.fogFile);
  saveWriteByte(s.mouseCursorVisible);
  saveWriteByte(s.followerFlag);
  saveWriteText16(s.savedText1);
  // savedText3 is written before savedText2, and the reader keeps that order.
  saveWriteText16(s.savedText3);
  saveWriteText16(s.savedText2);
  for (int32_t v : {s.systemValue49, s.systemValue42, s.systemValue50, s.systemValue23, s.tileGraphicsMode,
                    s.systemValue123, s.systemValue125, s.systemValue122, s.systemValue127, s.systemValue129,
                    s.systemValue130, s.systemValue131, s.systemValue132}) {
    saveWriteInt32(v);
  }
  saveWriteByte(s.usePadHat);
  saveWriteByte(s.usePadStick);
  for (int32_t v : {s.mapDrawOption, s.filtersOn, s.hueMode1, s.hueMode2}) saveWriteInt32(v);
  // Both stages' running values come first, then both stages' start values.
  writeFilterValues(s.filterStage1);
  writeFilterValues(s.filterStage2);
  writeFilterStarts(s.filterStage1);
  writeFilterStarts(s.filterStage2);
  for (int32_t v : {s.drawEffectOption, s.systemValue26, s.systemValue27, s.languageOverride}) saveWriteInt32(v);
  saveWriteText32(s.savedText4);
  saveWriteInt32(static_cast<int32_t>(s.fontSlotNames.size()));
  for (const auto& name : s.fontSlotNames) saveWriteText32(name);
  return true;
}

// Fields in blocks newer than the save's version are not read and keep whatever the target held
// before, so a caller that wants defaults must set them first. After a short read, later fields
// also keep their values.
bool readSystemState(SystemState& s) {
  SectionReader r;
  const int16_t v = saveBuffer.version;
  // Only the live state acts on the running program (cursor, filter graph,
  // language); a snapshot's copy just holds the values.
  const bool live = &s == &systemState;

  r.byte(s.savedFlag1);
  r.byte(s.savedFlag2);
  r.int32(s.playTimeSeconds);
  r.int32(s.savedValue1);
  r.int32(s.bgmItem);
  r.int32(s.bgsItem);
  r.skip32();  // draw-rate factor: the running setting stays
  r.skip32();  // frame-skip level: likewise
  for (int32_t* f : {&s.systemValue0, &s.systemValue1, &s.systemValue2, &s.systemValue3, &s.systemValue4,
                     &s.systemValue17, &s.systemValue18, &s.systemValue19, &s.systemValue7}) {
    r.int32(*f);
  }
  for (int16_t* f : {&s.toneRed, &s.toneGreen, &s.toneBlue, &s.toneTargetRed, &s.toneTargetGreen, &s.toneTargetBlue,
                     &s.toneStartRed, &s.toneStartGreen, &s.toneStartBlue, &s.toneFramesLeft, &s.toneFrames,
                     &s.flashRed, &s.flashGreen, &s.flashBlue, &s.flashFramesLeft, &s.flashFrames}) {
    r.int16(*f);
  }
  for (int32_t* f : {&s.defaultFontSize, &s.panoramaItem, &s.panoramaScrollX, &s.panoramaScrollY, &s.fogItem,
                     &s.fogScrollX, &s.fogScrollY, &s.fogBlend, &s.fogOpacity}) {
    r.int32(*f);
  }
  r.byte(s.moveDuringEvents);
  r.int16(s.heroAttachedGraphic);
  r.int32(s.keyRepeatDelay);
  r.int32(s.keyRepeatInterval);
  for (int16_t* f : {&s.systemValue5, &s.systemValue6, &s.systemValue40, &s.systemValue41}) r.int16(*f);
  for (int32_t* f : {&s.systemValue9, &s.systemValue11, &s.systemValue10}) r.int32(*f);
  r.byte(s.systemValue14);
  // Saves up to version 96 hold one extra 32-bit value here, which is read and dropped; version 97
  // holds neither it nor the two fields of version 98.
  if (v <= 96) r.skip32();
  r.int32(s.scrollSetting);
  if (v >= 98) {
    r.int32(s.systemValue21);
    r.int32(s.systemValue73);
  }
  if (v >= 100) {
    r.int32(s.transitionRule);
    r.int32(s.transitionValue);
    r.byte(s.transitionFlag);
    r.list(s.followerGraphics, &SectionReader::text32);
    // followerAttachedGraphics starts with five entries of -1, so a file with fewer entries leaves
    // the rest at -1 in a freshly made state.
    r.list(s.followerAttachedGraphics, &SectionReader::int32);
    for (int32_t* f : {&s.systemValue22, &s.panoramaOption, &s.fogOption, &s.systemValue59, &s.systemValue60}) {
      r.int32(*f);
    }
  }
  if (v >= 101) {
    KeyConfig& k = s.keyConfig;
    for (int32_t* f : {&k.keyboardDecide, &k.padDecide, &k.keyboardCancel, &k.padCancel, &k.keyboardSub, &k.padSub}) {
      r.int32(*f);
    }
  }
  if (v >= 102) r.int16(s.systemValue37);
  if (v >= 103) {
    r.text16(s.systemText1);
    r.text16(s.systemText2);
  }
  if (v >= 104) r.int32(s.frameCounter);
  if (v >= 106) {
    for (int32_t* f : {&s.bgmVolume, &s.bgsVolume, &s.seVolume}) r.int32(*f);
  }
  if (v >= 108) {
    r.text16(s.bgmFile);
    for (int32_t* f : {&s.bgmVolumePlayed, &s.bgmTempoPlayed, &s.bgmBalancePlayed}) r.int32(*f);
    r.text16(s.bgsFile);
    for (int32_t* f : {&s.bgsVolumePlayed, &s.bgsTempoPlayed, &s.bgsBalancePlayed}) r.int32(*f);
  }
  if (v >= 109) {
    r.text16(s.panoramaFile, true);
    r.text16(s.fogFile, true);
    r.byte(s.mouseCursorVisible);
    // The cursor follows the loaded setting only when the read succeeded and the target is the
    // live state.
    if (r.ok() && live) kitShowMouseCursor(s.mouseCursorVisible);
  }
  if (v >= 110) r.byte(s.followerFlag);
  if (v >= 119) {
    r.text16(s.savedText1, true);
    r.text16(s.savedText3, true);
    r.text16(s.savedText2, true);
  }
  // Each field is read only when the save's version reaches its gate, in table order, which must
  // match the order writeSystemState writes them. Several fields can share a gate, as the four of
  // version 132 do.
  const std::pair<int16_t, int32_t*> gated[] = {
      {121, &s.systemValue49},  {122, &s.systemValue42},  {124, &s.systemValue50},  {126, &s.systemValue23},
      {128, &s.tileGraphicsMode}, {129, &s.systemValue123}, {129, &s.systemValue125}, {130, &s.systemValue122},
      {131, &s.systemValue127}, {132, &s.systemValue129}, {132, &s.systemValue130}, {132, &s.systemValue131},
      {132, &s.systemValue132}};
  for (const auto& [gate, field] : gated) {
    if (v >= gate) r.int32(*field);
  }
  if (v >= 134) r.byte(s.usePadHat);
  if (v >= 136) r.byte(s.usePadStick);
  if (v >= 137) {
    for (int32_t* f : {&s.mapDrawOption, &s.filtersOn, &s.hueMode1, &s.hueMode2}) r.int32(*f);
    readFilterValues(r, s.filterStage1);
    readFilterValues(r, s.filterStage2);
    readFilterStarts(r, s.filterStage1);
    readFilterStarts(r, s.filterStage2);
    // A save with filters on gets the screen-sized buffer when the live state has none yet; an
    // existing graph is kept.
    if (r.ok() && live && s.filtersOn != 0 && s.filterGraph == -1) s.createScreenBuffer();
  }
  if (v >= 138) {
    for (int32_t* f : {&s.drawEffectOption, &s.systemValue26, &s.systemValue27, &s.languageOverride}) r.int32(*f);
    // Any override of 0 or below selects language 0 and any positive one selects language 1; -1
    // leaves currentLanguage alone.
    if (r.ok() && live && s.languageOverride != -1) currentLanguage = s.languageOverride <= 0 ? 0 : 1;
    r.text32(s.savedText4);
    r.list(s.fontSlotNames, &SectionReader::text32);
  }
  // True only when every read that ran succeeded; fields read before a failure stay changed.
  return r.ok();
}
