/*
 * Keeps one running count of the heap bytes that text pictures hold, and checks it against
 * kMaxPictureTextBytes before a show or copy adds more. pictureTextBytes sums a picture's three
 * text buffers and its kept drawing. admitPictureTextBytes adds to the count or refuses and sets a
 * flag, which takePictureTextRefusal reads and clears once. notePictureTextBytes replaces the
 * count with a fresh total.
 */
#include "pictures/picture_text_bytes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "pictures/picture_text_draw.h"

namespace {

int64_t heldBytes = 0;
bool refusedText = false;

// A short text lives inside the string itself and holds no heap bytes.
int64_t heapBytesOf(const std::string& text) {
  // An empty string's capacity is the size of its in-place buffer, so any capacity at or below it
  // counts as no heap bytes.
  static const size_t inPlace = std::string().capacity();
  return text.capacity() > inPlace ? static_cast<int64_t>(text.capacity()) : 0;
}

}  // namespace

int64_t pictureTextBytes(const Picture& picture) {
  const TextRenderer& r = picture.textRenderer;
  return heapBytesOf(r.shownText) + heapBytesOf(r.laidOutText) + heapBytesOf(r.workText) +
         keptTextDrawingBytes(picture);
}

bool admitPictureTextBytes(int64_t addedBytes) {
  if (addedBytes <= 0) {
    heldBytes = std::max<int64_t>(heldBytes + addedBytes, 0);
    return true;
  }
  // Comparing against the room left avoids overflowing heldBytes + addedBytes; with 380 MB held, 5
  // MB more exceeds the 4 MB left and is refused.
  if (addedBytes > kMaxPictureTextBytes - heldBytes) {
    refusedText = true;
    return false;
  }
  heldBytes += addedBytes;
  return true;
}

void dropErasedPictureText(Picture& picture) {
  TextRenderer& r = picture.textRenderer;
  // Swapping with an empty string gives the buffer back, which clear() would keep.
  std::string().swap(r.shownText);
  std::string().swap(r.laidOutText);
  std::string().swap(r.workText);
  forgetTextDrawing(picture);
}

bool takePictureTextRefusal() { return std::exchange(refusedText, false); }

void notePictureTextBytes(int64_t bytes) { heldBytes = bytes; }

int64_t pictureTextBytesHeld() { return heldBytes; }

void reportPictureTextRefusal() {
  const std::string message =
      formatMessage(translateUtf8(u"【ピクチャ】表示中の文字列ピクチャの文字列が合計%d MBに達しました。イベントの処理を中断します"),
                    static_cast<int32_t>(kMaxPictureTextBytes >> 20));
  reportError(true, message, "", formatProcessingLocation());
}
