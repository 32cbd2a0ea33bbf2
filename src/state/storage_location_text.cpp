// Text reads and writes of storage locations.

#include "state/database_cells.h"
#include "state/screen_state.h"
#include "state/storage_location.h"
#include "state/storage_reports.h"
#include "state/system_variables.h"
#include "state/variable_store.h"

using namespace storageLocation;

namespace {
// What a text slot that does not exist yet holds.
const std::string kNoStoredText;
}  // namespace

// A code of the wrong kind yields kLocationErrorText. A text slot in range that was never written
// yields an empty string.
std::string VariableStore::readLocationString(int32_t code, Database* database) {
  if (code >= kOldCommonSelfFirst && code <= kOldCommonSelfLast) {
    reportOldCommonSelfRead();
    return kLocationErrorText;
  }
  // Literal numbers have no text, and map self variables fall through to the error at the end.
  // Negative codes pass on to the later checks.
  if (code >= 0 && code < kMapSelfFirst) return kLocationErrorText;
  if (code >= kCommonSelfFirst && code <= kCommonSelfLast) {
    const auto common = static_cast<size_t>((code % 1000000) / 100);
    const int32_t slot = code % 100;
    // Only slots 5..9 hold text. For example, 15000307 names common event 3, slot 7, which is
    // stored at text index 2.
    if (slot < 5 || slot > 9) return kLocationErrorText;
    if (common >= commonSelfStrings.size()) return {};
    const auto& texts = commonSelfStrings[common];
    const auto text = static_cast<size_t>(slot - 5);
    return text < texts.size() ? texts[text] : std::string();
  }
  if (code >= kStringVariableFirst && code <= kStringVariableLast) {
    // For example, 3000042 reads string variable 42.
    const auto index = static_cast<size_t>(code % 1000000);
    return index < stringVariables.size() ? stringVariables[index] : std::string();
  }
  if (code >= kSystemStringFirst && code <= kSystemStringLast) return readSystemString(code % 100000);
  // Any code that decodeDatabaseCell recognises goes to the database string reader.
  if (decodeDatabaseCell(code)) return readDatabaseCellString(code, database);
  // Only field 9 of event and party information, the graphic name, reads as text.
  if (code >= kEventInfoFirst && code <= kPartyInfoLast && code % 10 == kInfoGraphicName) {
    CharacterRef who;
    std::string name;
    if (characterOfInfoCode(code, who) && readCharacterGraphic(who, name)) return name;
  }
  return kLocationErrorText;
}

void VariableStore::writeLocationString(int32_t code, Database* database, const std::string& text) {
  // Text writes never use a map, but the override is still consumed so it cannot carry over to the
  // next access.
  mapOverride = -1;
  if (code >= kOldCommonSelfFirst && code <= kOldCommonSelfLast) {
    reportOldCommonSelfWrite();
    return;
  }
  if (code >= kCommonSelfFirst && code <= kCommonSelfLast) {
    const auto common = static_cast<size_t>((code % 1000000) / 100);
    const int32_t slot = code % 100;
    if (slot < 5 || slot > 9) {
      reportTextToCommonSelfInteger(code);
      return;
    }
    const auto index = static_cast<size_t>(slot - 5);
    const std::string& old = common < commonSelfStrings.size() && index < commonSelfStrings[common].size()
                                 ? commonSelfStrings[common][index]
                                 : kNoStoredText;
    // Room is checked against the old and new held sizes before any list grows. A refused write
    // therefore leaves storage unchanged.
    if (!makeTextRoom(heldBytesOfText(old), heldBytesOnceStored(old, text.size()))) return;
    if (commonSelfStrings.size() <= common) commonSelfStrings.resize(common + 1);
    auto& texts = commonSelfStrings[common];
    if (texts.size() <= index) texts.resize(index + 1);
    storeHeldText(texts[index], text);
    return;
  }
  if (code >= kStringVariableFirst && code <= kStringVariableLast) {
    const auto index = static_cast<size_t>(code % 1000000);
    const std::string& old = index < stringVariables.size() ? stringVariables[index] : kNoStoredText;
    if (!makeTextRoom(heldBytesOfText(old), heldBytesOnceStored(old, text.size()))) return;
    if (stringVariables.size() <= index) stringVariables.resize(index + 1);
    storeHeldText(stringVariables[index], text);
    return;
  }
  if (code >= kSystemStringFirst && code <= kSystemStringLast) {
    writeSystemString(code % 100000, text);
    return;
  }
  // Tried before the information codes. When it returns false, the code falls through to those
  // checks and then to the report.
  if (writeDatabaseCellString(code, database, text)) return;
  if (code >= kEventInfoFirst && code <= kPartyInfoLast) {
    CharacterRef who;
    if (code % 10 == kInfoGraphicName && characterOfInfoCode(code, who) && writeCharacterGraphic(who, text)) {
      // Other fields of information codes are ignored without a report.
      screenState.characterGraphicsChanged = 1;
    }
    return;
  }
  // Every remaining code reaches this report, literals and integer ranges included.
  reportTextToNumberLocation(code, text);
}
