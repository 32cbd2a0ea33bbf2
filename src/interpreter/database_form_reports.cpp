/*
 * Both reports put the offending number into a translated message and pass it to reportError
 * together with the running command's location text.
 */
#include "interpreter/database_form_reports.h"

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"

void reportNegativeDataNumber(int32_t data) {
  reportError(true, formatMessage(translateUtf8(u"DB操作：データ番号がマイナスです！ => データ %d"), data),
              formatProcessingLocation(), "");
}

void reportMissingType(int32_t type) {
  reportError(true,
              formatMessage(translateUtf8(u"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), type),
              formatProcessingLocation(), "");
}
