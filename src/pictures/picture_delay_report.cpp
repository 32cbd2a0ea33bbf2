/*
 * Turns a refusal noted by the picture text bound or the delay bounds into an error report and
 * ends the running script.
 */
#include "pictures/picture_delay_report.h"

#include <string>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/event_interpreter.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_text_bytes.h"

bool endScriptForRefusedPictureRoom(EventInterpreter& interpreter) {
  // The delay refusal is taken first, so it is forgotten even when a text refusal is the one
  // reported.
  const PictureDelayRefusal refusal = takePictureDelayRefusal();
  if (takePictureTextRefusal()) {
    reportPictureTextRefusal();
    finishInterpreter(interpreter);
    return true;
  }
  if (refusal == PictureDelayRefusal::none) return false;
  // The message names the bound that was hit: the entry count, or the text bound in MB (the byte
  // bound shifted down by 20 bits).
  const std::string message =
      refusal == PictureDelayRefusal::count
          ? formatMessage(translateUtf8(u"【ピクチャ】待機中のディレイ付き命令が%d件に達しました。イベントの処理を中断します"),
                          static_cast<int32_t>(kMaxWaitingPictureDelays))
          : formatMessage(
                translateUtf8(u"【ピクチャ】待機中のディレイ付き命令の文字列が合計%d MBに達しました。イベントの処理を中断します"),
                static_cast<int32_t>(kMaxWaitingPictureDelayTextBytes >> 20));
  reportError(true, message, "", formatProcessingLocation());
  finishInterpreter(interpreter);
  return true;
}
