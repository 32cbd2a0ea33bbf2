/*
 * Keeps the location of the command being run and an optional installed source, and formats either
 * one as translated UTF-8 text, with the source taking precedence.
 */
#include "core/processing_location.h"

#include "i18n/format_message.h"
#include "i18n/translate.h"

int32_t currentMapEventId = -1;
int32_t currentCommonEventId = -1;
int32_t currentLine = 0;

namespace {

ProcessingLocationSource locationSource = nullptr;

}  // namespace

void setProcessingLocationSource(ProcessingLocationSource source) { locationSource = source; }

std::string formatLocationPieces(int32_t mapEventId, int32_t commonEventId, int32_t line) {
  std::string text = translateUtf8(u"処理地点:【");
  if (mapEventId != -1) text += formatMessage(translateUtf8(u"マップEv %d "), mapEventId);
  if (commonEventId != -1) text += formatMessage(translateUtf8(u"コモンEv %d "), commonEventId);
  text += formatMessage(translateUtf8(u"行 %d 】"), line);
  return text;
}

std::string formatProcessingLocation() {
  std::string text;
  // When the source returns false, any text it wrote is dropped and the three published values are
  // formatted instead.
  if (locationSource && locationSource(text)) return text;
  return formatLocationPieces(currentMapEventId, currentCommonEventId, currentLine);
}
