#include "interpreter/debug_log.h"

#include "core/globals.h"
#include "core/processing_location.h"
#include "core/text_encoding.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/interpreter_services.h"

std::string debugLogLocation() {
  std::string text = " -->[";
  if (currentMapEventId != -1) text += formatMessage("MapEv%d/", currentMapEventId);
  if (currentCommonEventId != -1) text += formatMessage(translateUtf8(u"ｺﾓﾝ%d/"), currentCommonEventId);
  text += formatMessage(translateUtf8(u"%d行]"), currentLine);
  return text;
}

void appendDebugLogLine(const std::string& utf8Line) {
  if (!debugWindowIsOpen()) return;
  debugLog += utf8ToCodePage(utf8Line, gameLocaleName());
  debugLog += "\r\n";
}

void noteDebugLogChanged() {
  if (interpreterServices.debugLogChanged) interpreterServices.debugLogChanged();
}
