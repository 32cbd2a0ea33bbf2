// Which faces the font slots draw with: the default face chosen by the
// game's language, the game's own face names, and the faces scripts ask for.

#include <string_view>
#include <vector>

#include "data/game_basic_data.h"
#include "media/font_cache.h"
#include "media/report_once.h"
#include "media/text_kit.h"
#include "state/system_state.h"

namespace {

constexpr int kSmoothingSettingIndex = 14;

struct FaceChain {
  std::vector<std::string_view> faces;
  std::string_view lastResort;  // taken when neither the chain nor this machine has a face
};

// The usual faces of each language's systems, by the code-page setting.
const FaceChain* faceChainFor(int codePageValue) {
  static const FaceChain japanese{{"Meiryo", "MS UI Gothic"}, "MS UI Gothic"};
  static const FaceChain korean{{"Malgun Gothic", "Batang", "Gulim"}, "Malgun Gothic"};
  static const FaceChain traditional{{"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體"}, "Microsoft JhengHei"};
  static const FaceChain simplified{
      {"Microsoft YaHei", "黑体", "SimHei", "KaiTi", "楷体", "SimSun", "宋体", "SimSun-ExtB", "中易宋体"},
      "Microsoft YaHei"};
  static const FaceChain western{{"Arial", "Segoe UI", "Times New Roman", "MS Serif", "System"}, "Arial"};
  static const FaceChain westernAlternative{{"Segoe UI", "Times New Roman", "MS Serif"}, "Arial"};
  if (codePageValue <= 1) return &japanese;
  switch (codePageValue) {
    case 2: return &korean;
    case 3: return &traditional;
    case 4: return &simplified;
    case 5: return &western;
    case 6: case 7: return &westernAlternative;
    default: return nullptr;
  }
}

std::string chooseFace(const FaceChain& chain) {
  for (std::string_view face : chain.faces) {
    if (textKit.isFontAvailable(face)) return std::string(face);
  }
  // Machines without the faces of the game's language still have a face
  // that exists; a name that exists nowhere would only reach the kit's own
  // fallback.
  std::string installed = textKit.installedFallbackFace();
  return installed.empty() ? std::string(chain.lastResort) : installed;
}

void ensureSlotLists() {
  if (systemState.fontSlotNames.size() < kFontSlots) systemState.fontSlotNames.resize(kFontSlots);
  if (systemState.fontSlotStates.size() < kFontSlots) systemState.fontSlotStates.resize(kFontSlots, 0);
}

}  // namespace

void selectDefaultFont() {
  fontCache.slotFontNames.resize(kTextFontSlots);
  for (int slot = 0; slot < kTextFontSlots; ++slot) fontCache.slotFontNames[static_cast<size_t>(slot)] = gameBasicData.fontName(slot);

  // The byte is signed: a negative setting counts as the first chain.
  const int codePageValue = gameBasicData.codePageSetting() % 100;
  if (const FaceChain* chain = faceChainFor(codePageValue)) fontCache.defaultFontName = chooseFace(*chain);
  fontCache.textCodePage = 65001;

  systemState.defaultFontName = fontCache.defaultFontName;
  textKit.setDefaultFont(fontCache.defaultFontName, 10, 5, 34);
  for (int slot = 0; slot < kTextFontSlots; ++slot) {
    std::string& name = fontCache.slotFontNames[static_cast<size_t>(slot)];
    if (name.empty()) name = fontCache.defaultFontName;
    fontCache.slotCharsets[static_cast<size_t>(slot)] = 7;
  }
  clearFontCache();
  forgetReportedCauses();

  fontCache.sizeFactor = 100;
  switch (gameBasicData.byteAt(kSmoothingSettingIndex)) {
    case 0:
      fontCache.plainFontType = 34;
      fontCache.edgedFontType = 35;
      fontCache.smoothingIndex = 1;
      break;
    case 1:
      fontCache.plainFontType = 0;
      fontCache.edgedFontType = 1;
      fontCache.smoothingIndex = 0;
      break;
    case 2:
      fontCache.plainFontType = 0;
      fontCache.edgedFontType = 1;
      fontCache.sizeFactor = 200;
      break;
    default:
      break;
  }
}

bool setFontSlot(int32_t slot, const std::string& faceName) {
  if (slot < 0 || slot >= kFontSlots) return true;
  ensureSlotLists();
  const auto n = static_cast<size_t>(slot);
  systemState.fontSlotNames[n] = faceName;
  const bool available = !faceName.empty() && textKit.isFontAvailable(faceName);
  std::string face = faceName;
  if (!available) {
    face = slot < kTextFontSlots && !gameBasicData.fontName(slot).empty() ? gameBasicData.fontName(slot)
                                                                          : fontCache.defaultFontName;
  }
  if (slot < kTextFontSlots) {
    fontCache.slotFontNames.resize(kTextFontSlots);
    fontCache.slotFontNames[n] = face;
  } else {
    systemState.defaultFontName = available ? faceName : fontCache.defaultFontName;
  }
  systemState.fontSlotStates[n] = faceName.empty() ? 0 : (available ? 1 : -1);
  clearFontCache();
  return true;
}
