/*
 * Builds the translated texts of the data readers' errors and sends them either to a hook or to a
 * platform error box. Each show function composes a title and text with translateUtf8 and
 * formatMessage, then hands both to showDataMessage. The report functions instead go through
 * reportError with true and two empty trailing lines. The only shared state is messageHook, set by
 * setDataMessageHook; setting it back to null returns to the message box.
 */
#include "data/data_messages.h"

#include <fmt/format.h>

#include "core/error_report.h"
#include "data/format_constants.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "platform/system.h"

namespace {

// Null until setDataMessageHook installs a hook, so the readers show real message boxes by
// default.
DataMessageHook messageHook = nullptr;


}  // namespace

void setDataMessageHook(DataMessageHook hook) { messageHook = hook; }

void showDataMessage(const std::string& title, const std::string& text) {
  // With a hook installed the box is not shown at all; the hook alone receives title and text,
  // which lets tests read messages without a window.
  if (messageHook) {
    messageHook(title, text);
    return;
  }
  kitShowMessageBox(title, text, KitMessageBoxKind::Error);
}

std::string dataMessageFileTampered(const std::string& fileName) {
  return formatMessage(
      translateUtf8(u"ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。"), fileName);
}

void showGameDatMissing(const std::string& path) {
  showDataMessage(translateUtf8(u"読み込みエラー"),
                  formatMessage(translateUtf8(u"基本情報データ %s が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。"
                                   u"\r\n\r\n・ファイルが存在しない。\r\n・暗号化ファイルとGame.exeのバージョンが異なる。"),
                                path));
}

void reportGameDatDamaged() {
  reportError(true, translateUtf8(u"基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません"), "", "");
}

void showGameDatNewerEditor(int editorVersion) {
  // Splits the hundreds into major and minor parts, padding the minor part to two digits: 123
  // gives "1.23" and 105 gives "1.05".
  std::string dataVersion = fmt::format("{}.{:02}", editorVersion / 100, editorVersion % 100);
  std::string programVersion =
      fmt::format("{}.{:02}", format::kProgramEditorVersion / 100, format::kProgramEditorVersion % 100);
  showDataMessage(translateUtf8(u"エラー"),
                  formatMessage(translateUtf8(u"編集されたゲームデータのバージョンよりGame.exeのバージョンの方が\r\n古いため、"
                                   u"クラッシュする可能性があります。\r\nその場合は新しいGame.exeを使用してください。"
                                   u"\r\n\r\nゲームデータのバージョン:%s\r\nGame.exeのバージョン:%s"),
                                dataVersion, programVersion));
}

void reportCodePageOutOfRange(int setting) {
  reportError(true,
              formatMessage(translateUtf8(u"基本情報データ Game.dat の文字コード設定 %d に対応する文字コードがありません。"
                               u"既定の文字コードで読み込みます"),
                            setting),
              "", "");
}

std::string defaultMapName() { return translateUtf8(u"なし"); }

void showMapMissing(const std::string& fileName, const std::string& fullPath) {
  // An empty file name picks the text about a map with no file name set. Otherwise the text names
  // the full path, not the bare file name that showMapDamaged uses.
  std::string text = fileName.empty() ? translateUtf8(u"マップファイル名が設定されていないマップに移動しようとしました。")
                                      : formatMessage(translateUtf8(u"マップファイル %s がありません"), fullPath);
  showDataMessage(translateUtf8(u"読み込みエラー"), text);
}

void showMapDamaged(const std::string& fileName) {
  showDataMessage(translateUtf8(u"マップ移動エラー"),
                  formatMessage(translateUtf8(u"エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。"),
                                fileName));
}

void showCommonEventsUnreadable() {
  showDataMessage(translateUtf8(u"読み込みエラー"), translateUtf8(u"コモンイベントデータの読み込みに失敗しました"));
}

void showCommonEventsBroken(const std::string& path) {
  // The title is passed as is, untranslated, unlike the other boxes here.
  showDataMessage("Error", formatMessage(translateUtf8(u"コモンイベントファイル \"%s\"が破損しています。"), path));
}

void showCommonEventVersionMismatch() {
  showDataMessage(translateUtf8(u"読み込み失敗"),
                  translateUtf8(u"コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う可能性があります、"
                     u"最新ツールでロードしてください。"));
}

void showTileSetRecordDamaged() {
  // The box gets an empty title.
  showDataMessage("", translateUtf8(u"タイルセットのロードに失敗しました、ファイル破損の可能性があります"));
}

void showTileSetsUnreadable() {
  showDataMessage(translateUtf8(u"ファイル読み込みエラー"), translateUtf8(u"タイルセットデータの読み込みに失敗しました"));
}
