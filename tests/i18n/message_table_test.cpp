#include "i18n/message_table.h"
#include "message_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool isOneOf(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

// The printf conversions of a text that take an argument, in order ("%%"
// takes none; a "%" that starts no conversion, as in "[%]", is plain text).
std::vector<std::u16string> conversionsOf(std::u16string_view text) {
  std::vector<std::u16string> found;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'%') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == u'%') {
      i = j + 1;
      continue;
    }
    while (j < text.size() && isOneOf(text[j], u"-+ #0")) ++j;
    while (j < text.size() && isOneOf(text[j], u"0123456789*")) ++j;
    if (j < text.size() && text[j] == u'.') {
      ++j;
      while (j < text.size() && isOneOf(text[j], u"0123456789*")) ++j;
    }
    for (std::u16string_view length : {u"I64", u"hh", u"ll", u"h", u"l", u"L", u"z", u"j", u"t"}) {
      if (text.substr(j).starts_with(length)) {
        j += length.size();
        break;
      }
    }
    if (j < text.size() && isOneOf(text[j], u"diouxXeEfFgGaAcspn")) {
      found.emplace_back(text.substr(i, j + 1 - i));
      i = j + 1;
    } else {
      ++i;
    }
  }
  return found;
}

TEST(MessageTable, HoldsEveryRowOnceInItsOrder) {
  const auto rows = messageRows();
  ASSERT_EQ(rows.size(), kMessageRowCount);
  EXPECT_EQ(kMessageRowCount, 788u);
  std::set<std::u16string_view> keys;
  for (const MessageRow& row : rows) {
    EXPECT_TRUE(keys.insert(row.key).second) << describe(row.key);
    EXPECT_FALSE(row.key.empty());
    EXPECT_FALSE(row.english.empty()) << describe(row.key);
  }
  EXPECT_EQ(rows.front().key, u"圧縮の初期化を失敗しました。");
  // The listing's last row, then the player's own refusals of damaged
  // input, of saves it cannot read yet, of sound items past the list and
  // of loads that keep the running game, MIDI without a synthesizer, texts
  // past their bounds, memory that ran out, a start without a display, a
  // start without a sound device, the texts of text pictures past their
  // bound, a start without the windowing library, a command's text whose
  // expansion passes the text limit, a thread the system would not give,
  // saves not made for a close or lost for want of memory to keep them and
  // saves the disk refused by their cause, a display that refused the start
  // or did not answer it, whose name cannot be read, whose Wayland socket is
  // missing or whose host was not found or not looked up in time, and a save
  // whose write ran out of memory.
  EXPECT_EQ(rows[713].key, u"* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。");
  EXPECT_EQ(rows[740].key, u"データファイル %s の埋め込みブロックの長さが不正です");
  EXPECT_EQ(rows[741].key,
            u"このセーブデータには、このバージョンのプレイヤーではまだ読み込めない内容が含まれています。ファイルはそのまま残しました");
  EXPECT_EQ(rows[742].key, u"ｼｽﾃﾑDBﾀｲﾌﾟ%d に %d 番のデータがありません");
  EXPECT_EQ(rows[745].key, u"【セーブ/ロード】0より小さい番号のセーブデータは扱えません: %d");
  EXPECT_EQ(rows[749].key, u"MIDIファイル（リスト番号 %d）を読めません: %s");
  EXPECT_EQ(rows[758].key, u"【文字列操作】文字列が長すぎます（%d MB以上）。イベントの処理を中断します");
  EXPECT_EQ(rows[765].key, u"音声を出力できる機器が見つかりませんでした。音声なしで起動します。");
  EXPECT_EQ(rows[766].key, u"【ピクチャ】表示中の文字列ピクチャの文字列が合計%d MBに達しました。イベントの処理を中断します");
  EXPECT_EQ(rows[767].key, u"ゲーム画面を開けません：ウィンドウのライブラリを読み込めません（%s）");
  EXPECT_EQ(rows[768].key, u"【制御文字】このコマンド（コード%d）の文字列の制御文字を展開すると%d MBを超えます。イベントの処理を中断します");
  EXPECT_EQ(rows[769].key, u"システムのスレッド数の上限に達したため、スレッドを開始できません。ゲームを終了します");
  EXPECT_EQ(rows[770].key, u"エラー：ゲームの終了中のため、セーブデータを保存しませんでした");
  EXPECT_EQ(rows[771].key, u"エラー：セーブデータを書き込めず（%s）、メモリにも保持しきれないため、このセーブは失われました");
  EXPECT_EQ(rows[772].key, u"エラー：ディスクの空き容量が足りないため、セーブデータを保存できませんでした");
  EXPECT_EQ(rows[773].key, u"エラー：セーブデータが保存できませんでした（%s）");
  EXPECT_EQ(rows[774].key, u"ディスクの空き容量が足りません");
  EXPECT_EQ(rows[775].key, u"ファイルのアクセス権限を確認してください");
  EXPECT_EQ(rows[776].key, u"ゲーム画面を開けません：ディスプレイ %s が接続を拒みました");
  EXPECT_EQ(rows[777].key, u"ゲーム画面を開けません：ディスプレイ %s が %d 秒待っても応答しません");
  EXPECT_EQ(rows[778].key, u"ゲーム画面を開けません：ディスプレイ名 %s を読み取れません");
  EXPECT_EQ(rows[779].key, u"ゲーム画面を開けません：Wayland のディスプレイ %s が見つかりません（ソケットがありません）");
  EXPECT_EQ(rows[780].key, u"ゲーム画面を開けません：ディスプレイ %s のホストが見つかりません");
  EXPECT_EQ(rows[781].key, u"ゲーム画面を開けません：ディスプレイ %s のホスト名を %d 秒待っても調べられません");
  EXPECT_EQ(rows[782].key, u"エラー：メモリが不足したため、セーブデータを保存できませんでした");
  EXPECT_EQ(rows[783].key, u"ゲーム画面を開けません：ディスプレイの認証ファイル %s をすぐには読み終えられません（%s）");
  EXPECT_EQ(rows[787].key, u"%d MB を超えても終わりません");
}

TEST(MessageTable, EnglishTextsTakeTheirKeysArgumentsInOrder) {
  for (const MessageRow& row : messageRows()) {
    const auto keyConversions = conversionsOf(row.key);
    const auto englishConversions = conversionsOf(row.english);
    ASSERT_LE(englishConversions.size(), keyConversions.size()) << describe(row.english);
    for (std::size_t i = 0; i < englishConversions.size(); ++i)
      EXPECT_EQ(englishConversions[i], keyConversions[i]) << describe(row.english);
  }
}

TEST(MessageTable, ConversionScannerReadsTheFormsInUse) {
  const std::vector<std::u16string> expected = {u"%d", u"%I64d", u"%.2i", u"%5d", u"%s", u"%.2f", u"%2d"};
  EXPECT_EQ(conversionsOf(u"a%db%I64dc%.2i%5d[%] 100%% %s%.2f %2dms"), expected);
}

// Keys whose spaces, line breaks, quotes and backslashes are easy to lose.
TEST(MessageTable, KeepsKeysExactlyAsWritten) {
  const std::u16string_view present[] = {
      u"第二次初期化\u3000開始\n",
      u"行 ",
      u" コモン",
      u" ｺﾓﾝ",
      u" Evｽﾀｯｸ ",
      u" -----",
      u"【乱数】0 ～ %d ",
      u"エラー：\\v[の「]」が見つかりません",
      u"エラー：\\f+[の「]」が見つかりません",
      u"BasicData\\MapTree.datのファイルが破損しています/Start",
      u"＼",
      u"コモンイベントファイル \"%s\"が破損しています。",
      u"データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください",
      u"ロード中... この処理にはしばらく時間がかかることがあります。",
      u"[ピクチャ表示]対応する図形モードがありません\u3000＞\u3000",
      u"選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) <CIRCLE><GRADX-999-000><GRADY-911-119>]",
      u"；",
      u";",
  };
  for (std::u16string_view key : present) EXPECT_NE(findRow(key), nullptr) << describe(key);

  const std::u16string_view absent[] = {
      u"第二次初期化 開始\n",  // half-width space
      u"行",
      u"エラー：\\\\v[の「]」が見つかりません",
      u"BasicData/MapTree.datのファイルが破損しています/Start",
  };
  for (std::u16string_view key : absent) EXPECT_EQ(findRow(key), nullptr) << describe(key);
}

TEST(MessageTable, GivenEnglishTextsAreExact) {
  const EnglishRow cases[] = {
      {u"起動中です、初期化処理を行っています", u"Starting up, initializing system"},
      {u"□ ", u"|"},
      {u"■ ", u"/"},
      {u"★", u"*"},
      {u"■", u"@"},
      {u"<TITLE><TITLE_PLUS>\u3000 <SOFT>\u3000 F4:画面変更 / F8:情報変更",
       u"<TITLE><TITLE_PLUS>   <SOFT>   F4:Change Display / F8:Change Info"},
      {u"%s%s \u3000%s\u3000 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]",
       u"%s%s   %s   F4:Change Display / F8:Change Info / F9:Mouse Lock[%s]"},
      {u"[描画FPS%d/内部FPS%d] [%s(F5で変更)]\u3000 F8:情報変更",
       u"[ScreenFPS%d/InnerFPS%d] [%s(Change w/ F5)]   F8:Change Info"},
      {u"中スペック用/ノーマル", u"Med Spec/ Normal"},
      {u"【ソフトウェアモード】", u"[Software Mode]"},
      {u"Meiryo", u"MS Gothic"},
      {u"ＭＳ ゴシック", u"MS UI Gothic"},
      {u"Delay Reset", u"Reset Delay"},
      {u"画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]",
       u"If the screen stops, press F4: Original size or F11: Full screen to continue playing.[ %d s ]"},
  };
  expectEnglishRows(cases);
}

TEST(MessageTable, SomeKeysStayTheSameInEnglish) {
  const std::u16string_view same[] = {
      u"←", u"↑", u"→", u"↓",
      u"圧縮の初期化を失敗しました。", u"%sの書き込み成功\n", u"ファイルがないですよ",
      u"公式サイトのURLには接続できません", u"New", u"Move", u"Delete", u"Effect", u"D",
      u"# PictureWatch=> %d <%s>", u"比較シード保存 %d", u";", u":", u",",
  };
  for (std::u16string_view key : same) {
    const MessageRow* row = findRow(key);
    ASSERT_NE(row, nullptr) << describe(key);
    EXPECT_EQ(row->english, key) << describe(key);
  }
  const MessageRow* leftShift = findRow(u"左Shift");
  ASSERT_NE(leftShift, nullptr);
  EXPECT_EQ(leftShift->english, u"Left Shift");
}

TEST(MessageTable, SettingsFileDiffersInEnglishOnlyInItsComment) {
  const std::u16string_view japaneseComment = u"# 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり";
  const std::u16string_view englishComment = u"# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON";
  const MessageRow* settings = nullptr;
  for (const MessageRow& row : messageRows())
    if (row.key.starts_with(u"Start=%d\n")) settings = &row;
  ASSERT_NE(settings, nullptr);
  std::u16string english(settings->key);
  const auto at = english.find(japaneseComment);
  ASSERT_NE(at, std::u16string::npos);
  english.replace(at, japaneseComment.size(), englishComment);
  EXPECT_EQ(settings->english, english);
}

}  // namespace
