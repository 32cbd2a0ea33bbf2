#include "world/scroll_layer.h"

#include <algorithm>

#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "state/screen_state.h"
#include "state/system_state.h"
#include "world/decimal_text.h"
#include "world/registry_graphics.h"
#include "world/scroll_layer_settings.h"
#include "world/world_units.h"

namespace {

constexpr int kLayerImagesType = 13;  // System Database: panorama and fog images
constexpr int32_t kDivisorLimit = 999;

void clearScroll(ScrollLayer& layer) { layer.scrollX = layer.scrollY = layer.offsetX = layer.offsetY = 0; }

// Registers the layer's image; false after a failure, the layer then
// without a graphic.
bool loadLayerImage(ScrollLayer& layer, const std::string& name) {
  layer.graphic = loadRegistryGraphic(1, 1, 0, name);
  if (layer.graphic == -1) return false;
  if (!registryImageSize(layer.graphic, layer.width, layer.height)) layer.width = layer.height = 0;
  return true;
}

void changeLayer(ScrollLayer& layer, const LayerSettings& s, const SceneView& view) {
  clearScroll(layer);
  layer.graphic = -1;
  layer.width = layer.height = 2;
  const int32_t number = s.number;
  if (number == -1) {
    s.fileText.clear();
    layer.setting = -1;
    return;
  }
  std::string name;
  if (number == -2) {
    name = parseLayerFileText(s.fileText).name;
  } else if (number >= 0) {
    // A missing entry is reported once by the name's read; its numbers
    // would only repeat the report.
    if (number < getDatabaseDataCount(systemDatabase, kLayerImagesType)) {
      name = getDatabaseString(systemDatabase, kLayerImagesType, number, 0);
      s.speedX = getDatabaseInt(systemDatabase, kLayerImagesType, number, 1);
      s.speedY = getDatabaseInt(systemDatabase, kLayerImagesType, number, 2);
      if (getDatabaseFieldCount(systemDatabase, kLayerImagesType) >= 4)
        s.divisor = getDatabaseInt(systemDatabase, kLayerImagesType, number, 3);
    } else {
      getDatabaseString(systemDatabase, kLayerImagesType, number, 0, &name);
    }
  }
  if (!name.empty()) {
    if (!loadLayerImage(layer, name)) {
      const std::string line =
          s.fog ? formatMessage(translateUtf8(u"フォグ画像%d番に変更されましたが、画像がありません！"), number)
                : formatMessage(translateUtf8(u"遠景画像%d番に変更されましたが、画像がありません！"), number);
      reportError(true, line, name, "");
      s.fileText.clear();
      layer.setting = number;
      return;
    }
    s.fileText = name;
  }
  layer.setting = number;
  if (layer.graphic != -1) s.fog ? scrollFog(layer, view) : scrollPanorama(layer, view);
}

void loadLayerFromText(ScrollLayer& layer, const LayerSettings& s, const SceneView& view) {
  s.fileChanged = 0;
  const LayerFileText text = parseLayerFileText(s.fileText);
  if (text.multiLine) {
    s.fileText = text.name;
    if (text.hasSpeedX) s.speedX = text.speedX;
    if (text.hasSpeedY) s.speedY = text.speedY;
    if (text.hasDivisor) s.divisor = text.divisor;
  }
  if (text.name.empty()) {
    s.number = -1;
    return;
  }
  if (!loadLayerImage(layer, text.name)) {
    reportError(true,
                s.fog ? translateUtf8(u"フォグ画像が変更されましたが、以下の画像はありません！")
                      : translateUtf8(u"遠景画像が変更されましたが、以下の画像はありません！"),
                text.name, "");
  } else if (layer.width < view.viewWidth || layer.height < view.viewHeight) {
    const std::string format =
        s.fog ? translateUtf8(u"変更されたフォグ画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)")
              : translateUtf8(u"変更された遠景画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)");
    reportError(true, formatMessage(format, layer.width, layer.height, view.viewWidth, view.viewHeight), text.name,
                translateUtf8(u"このままでは正常に表示されません、画像のサイズを１画面分に増やしてください"));
  }
  clearScroll(layer);
  s.number = -2;
  layer.setting = -2;
}

// The camera's share of the scroll: twice the display origin over the
// divisor, against the camera; nothing for divisor 0.
int64_t parallaxOf(int32_t display, int32_t divisor) {
  return divisor == 0 ? 0 : -2 * int64_t{display} / divisor;
}

}  // namespace

LayerFileText parseLayerFileText(const std::string& raw) {
  // A file text written with CR LF line ends names the same image as with
  // LF alone; no image name holds a carriage return.
  std::string text;
  text.reserve(raw.size());
  for (char c : raw)
    if (c != '\r') text.push_back(c);
  LayerFileText parsed;
  size_t lineFeed = text.find('\n');
  parsed.multiLine = lineFeed != std::string::npos;
  parsed.name = restoreEscapedCodes(text.substr(0, lineFeed));
  bool* present[] = {&parsed.hasSpeedX, &parsed.hasSpeedY, &parsed.hasDivisor};
  int32_t* values[] = {&parsed.speedX, &parsed.speedY, &parsed.divisor};
  // Each value is read from its own line: an empty line is 0, not the
  // number on a later line.
  for (size_t i = 0; i < 3 && lineFeed != std::string::npos; ++i) {
    const size_t next = text.find('\n', lineFeed + 1);
    *present[i] = true;
    const size_t length = next == std::string::npos ? std::string::npos : next - lineFeed - 1;
    *values[i] = readDecimal(text.substr(lineFeed + 1, length));
    lineFeed = next;
  }
  parsed.divisor = std::clamp(parsed.divisor, -kDivisorLimit, kDivisorLimit);
  return parsed;
}

void stepScrollLayer(ScrollLayer& layer, int32_t stepX, int32_t stepY, int32_t divisor, const SceneView& view) {
  if (layer.width <= 0 || layer.height <= 0) return;
  const int64_t w8 = 8 * int64_t{layer.width}, h8 = 8 * int64_t{layer.height};
  int64_t accX = int64_t{layer.scrollX} + stepX + w8;
  int64_t accY = int64_t{layer.scrollY} + stepY + h8;
  const int64_t tx = accX + parallaxOf(view.displayX, divisor) + view.shakeX;
  const int64_t ty = accY + parallaxOf(view.displayY, divisor) + h8 + view.shakeY;
  if (tx > 0) accX = accX - (tx + w8) + (tx + w8) % w8;
  if (ty > h8) accY = accY - ty + ty % h8;
  layer.scrollX = wrap32(accX);
  layer.scrollY = wrap32(accY);
  // A camera far ahead of the scroll (a transfer) leaves these below 0 for
  // a while; the drawn offsets stay inside the image all the same.
  layer.offsetX = static_cast<int32_t>(wrapInto(tx + w8, w8));
  layer.offsetY = static_cast<int32_t>(wrapInto(ty, h8));
}

void changePanorama(ScrollLayer& layer, const SceneView& view) { changeLayer(layer, panoramaSettings(), view); }
void changeFog(ScrollLayer& layer, const SceneView& view) { changeLayer(layer, fogSettings(), view); }
void loadPanoramaImage(ScrollLayer& layer, const SceneView& view) {
  loadLayerFromText(layer, panoramaSettings(), view);
}
void loadFogImage(ScrollLayer& layer, const SceneView& view) { loadLayerFromText(layer, fogSettings(), view); }

void applyScrollLayerNumber(bool fog) {
  ScrollLayer* layer = fog ? screenState.fogLayer : screenState.panoramaLayer;
  if (layer == nullptr) return;
  // The mask screen plays no part in panorama and fog.
  fog ? changeFog(*layer, currentSceneView(false)) : changePanorama(*layer, currentSceneView(false));
}

void scrollPanorama(ScrollLayer& layer, const SceneView& view) {
  const LayerSettings s = panoramaSettings();
  if (s.number == -1 || layer.graphic == -1) return;
  const int64_t unit = view.frameUnit;
  stepScrollLayer(layer, clampTo32(s.speedX * unit), clampTo32(s.speedY * unit), s.divisor, view);
}

void scrollFog(ScrollLayer& layer, const SceneView& view) {
  const LayerSettings s = fogSettings();
  if (s.number == -1 || layer.graphic == -1) return;
  const int32_t unit = std::max(1, view.frameUnit);
  stepScrollLayer(layer, s.speedX / unit, s.speedY / unit, s.divisor, view);
}
