/*
 * Builds the location text for sound error reports and reports an item missing from the kind's
 * System Database type, numbered as the kind plus one.
 */
#include "media/sound_report_location.h"

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"

std::string soundReportLocation() { return formatProcessingLocation(); }

void reportMissingSoundItem(int kind, int32_t item) {
  reportError(true, translateUtf8(u"音声ファイル読み込みエラー"),
              formatMessage(translateUtf8(u"ｼｽﾃﾑDBﾀｲﾌﾟ%d に %d 番のデータがありません"), kind + 1, item),
              soundReportLocation());
}
