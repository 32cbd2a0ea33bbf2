/*
 * Error reports for refused storage-location reads and writes. Each one builds a translated
 * message, adds the current processing location and, where given, the code as detail text. It then
 * hands everything to reportError with a first argument of true.
 */
#include "state/storage_reports.h"

#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "data/database_model.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"

namespace {


// Detail text that names the code inside a translated label.
std::string storageLocText(int32_t code) { return formatMessage(translateUtf8(u"格納先 %d"), code); }

}  // namespace

void reportOldCommonSelfRead() {
  reportError(true, translateUtf8(u"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"), formatProcessingLocation(), "");
}

void reportStringVariableReadAsNumber(int32_t code) {
  reportError(true, formatMessage(translateUtf8(u"「変数」呼び出し時の呼び出しIDが不適切です => ID %d"), code), formatProcessingLocation(),
              "");
}

void reportIntegerToCommonSelfText(int32_t code) {
  reportError(true, translateUtf8(u"整数をコモンセルフの文字列域に代入しようとしました"), formatProcessingLocation(), intToText(code));
}

void reportVariableSetTooSmall(int32_t code, int32_t set, int32_t index) {
  // The needed size is the index plus one, computed unsigned. For example, code 2000150 names
  // index 150 of set 0 and asks for 151.
  const int32_t needed = static_cast<int32_t>(static_cast<uint32_t>(index) + 1u);
  // Set 0 has its own message, which carries only the size. Other sets' message also names the set
  // number.
  std::string message =
      set == 0
          ? formatMessage(
                translateUtf8(u"エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください"),
                needed)
          : formatMessage(
                translateUtf8(u"エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください"),
                set, needed);
  reportError(true, formatProcessingLocation(), std::move(message), intToText(code));
}

void reportDatabaseIntRefused(int32_t kind, int32_t code) {
  // The message is chosen by database kind: user, changeable, and any other kind gets the System
  // Database message.
  const char16_t* key =
      kind == kUserDatabase ? u"ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"
      : kind == kChangeableDatabase ? u"可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"
                                    : u"システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
  reportError(true, translateUtf8(key), formatProcessingLocation(), storageLocText(code));
}

void reportDatabaseCodeRefused(int32_t code, int32_t value) {
  // The code and the value go into the message itself, so the detail text is empty.
  reportError(true, formatMessage(translateUtf8(u"格納先 %d 代入値 %d  変数処理:エラー、代入できません"), code, value),
              formatProcessingLocation(), "");
}

void reportOldCommonSelfWrite() {
  reportError(true, translateUtf8(u"格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"), formatProcessingLocation(),
              "");
}

void reportTextToCommonSelfInteger(int32_t code) {
  reportError(true, translateUtf8(u"文字列をコモンセルフの整数域に代入しようとしました"), formatProcessingLocation(), storageLocText(code));
}

void reportDatabaseTextRefused(int32_t kind, int32_t code) {
  // The message is chosen by kind in the same way as in reportDatabaseIntRefused, from a separate
  // set of messages for text writes.
  const char16_t* key = kind == kUserDatabase ? u"ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"
                        : kind == kChangeableDatabase
                            ? u"可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました"
                            : u"システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
  reportError(true, translateUtf8(key), formatProcessingLocation(), storageLocText(code));
}

void reportTextToNumberLocation(int32_t code, const std::string& text) {
  // Both the code and the refused text go into the message.
  reportError(
      true,
      formatMessage(
          translateUtf8(u"格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました"),
          code, text),
      formatProcessingLocation(), "");
}
