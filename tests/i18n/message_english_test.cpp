// The English texts of the messages of start-up, the data files, the game
// state and the save files, word for word.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "i18n/message_table.h"

namespace {

// Scans every row in table order and returns the first whose key equals the argument code unit for
// code unit, or nullptr. A half-width space in place of a full-width one, or a missing trailing
// newline, therefore finds nothing.
const MessageRow* findRow(std::u16string_view key) {
  for (const MessageRow& row : messageRows())
    if (row.key == key) return &row;
  return nullptr;
}

// Builds a failure label that keeps ASCII code units and turns every other unit into '?', so gtest
// output stays readable; the first key below prints as "Main" followed by five '?' and a newline.
std::string describe(std::u16string_view text) {
  std::string out;
  // The test is on single UTF-16 units, so a character outside the basic plane, stored as two
  // surrogate halves, shows as two '?'.
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Each case pins the exact English text of a row, including its line breaks, trailing spaces and
// odd spellings, so changing any of them means changing the table and this case together.
TEST(MessageEnglish, RowsTakeTheEnglishTheyAreGiven) {
  struct Case {
    std::u16string_view key;
    std::u16string_view english;
  };
  // Keys keep their \r\n pairs, full-width spaces and printf conversions, since lookups compare
  // exactly. Where the English has a conversion it matches the key's conversion in the same place.
  // Some English texts drop later ones: the text for the prepared variable size keeps one %d of
  // the key's two.
  const Case cases[] = {
      {u"Main 初期化開始\n",
       u"Main Initializing System\n"},
      {u"ゲーム基本情報ファイル読み込み完了\n",
       u"Game Data File Loaded\n"},
      {u"24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動ができません。\r\n強制的に全画面で起動します。",
       u"Window mode is unavailable\r\nin 24bit Color mode. \r\nSwitching to full-screen."},
      {u"画面モード調整",
       u"Adjusting Display Mode"},
      {u"起動に失敗しました。\r\nすでにGame.exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを確認できない場合は、\r\n\u3000Ctrl+Alt+Delの「タスクマネージャ」からGameプロセスを切ってください。",
       u"Failed to start-up.\r\nGame.exe may already be running\r\nIf you cannot find it on your Taskbar\r\nHit Ctrl+Alt+Del to end process from Task Manager."},
      {u"初期化失敗",
       u"Initialization failed"},
      {u"以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s",
       u"The following game data folder could not be found, abort startup.\r\n\r\n %s"},
      {u"以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでした。起動を中止します。\r\n\r\n %s",
       u"The following game data could not be read or recognized as game data due to too old versions. Abort startup.\r\n\r\n %s"},
      {u"以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s",
       u"Failed to load the following game data. Abort startup.\r\n\r\n %s"},
      {u"以下の暗号化データは、現在の Game.exe では\r\n動作させられない未知のバージョンのため読み込めません。\r\n起動を中断します。\r\n\r\n %s",
       u"The following encrypted data cannot be loaded because of unknown versions that cannot be made to work with the current Game.exe.\r\nStartup has been aborted.\r\n\r\n %s"},
      {u"以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n起動を中断します。\r\n\r\n %s",
       u"The following encrypted data is too old format and The following encrypted data could not be read.\r\nStartup has been aborted.\r\n\r\n %s"},
      {u"以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデータを読み込むことはできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s",
       u"The following two types of encrypted data are different Data cannot be read unless the encryption versions are unified.\r\nStartup has been aborted.\r\n\r\n %s\r\n\r\n %s"},
      {u"ファイル読み込みエラー",
       u"File read error"},
      {u"%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。",
       u"Unable to write to %s\r\nPlease check access permissions."},
      {u"書き込みエラー",
       u"Writing Error"},
      {u"リプレイデータが終了しました",
       u"Replay Completed"},
      {u"乱数シードが違います 保存=%d 現在=%d",
       u"Random Seed differs Saved=%d Current=%d"},
      {u"%d行]",
       u"%dline]"},
      {u"ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました",
       u"ERROR: Set key(Pad) is outside the allowed range(301-308)"},
      {u"ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました",
       u"ERROR: Set key(Kb) is outside the allowed range(100-355)"},
      {u"■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）",
       u"*Picture [Up down key, wheel: switch pages / Cancel,Ctrl: Exit]"},
      {u"自由変形:",
       u"Free Trans.:"},
      {u"行 ",
       u"index "},
      {u"Ev%d CommonEv%d %d行",
       u"Ev%d CommonEv%d index%d"},
      {u"■通常変数-----",
       u"* Normal Value-----"},
      {u"■文字列変数---",
       u"* String Value---"},
      {u"■ｼｽﾃﾑ変数-----",
       u"* Sys Value-----"},
      {u"■ｼｽﾃﾑ文字列(読み取り専用)---",
       u"* Sys String(Read only)---"},
      {u"スクリーンショット撮影中です、しばらくお待ち下さい",
       u"Taking Screenshot. Please wait."},
      {u"FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s",
       u"FPS[Screen%d=%I64d.%I64dms<%s>/Inner%d]MouseX%d Y%d/Sprite%d [(%d.%dk)Ev time]=%s"},
      {u"[デバッグデータ]\u3000\u3000[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]",
       u"[Debug Data]    [Picture %d(Res%d)] Sprite num %d / [Vol  %d]"},
      {u"[読込ピクチャ]",
       u"[Picture Load]"},
      {u"[読込サウンド]",
       u"[Sound Load]"},
      {u"[読込スプライト]",
       u"[Sprite Load]"},
      {u"[実行中並列コモン]",
       u"[Common Parallel Process]"},
      {u"[実行中イベント]",
       u"[Processing Event]"},
      {u"<%s%s%s%s %d行>",
       u"<%s%s%s%s %dLine>"},
      {u" ｺﾓﾝ",
       u"Common"},
      {u"整数をコモンセルフの文字列域に代入しようとしました",
       u"assigned integer string to the common self region"},
      {u"エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください",
       u"Error: the following variables are unsecured, please increase the normal variable size by %d"},
      {u"エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください",
       u"Error: the following variables are unsecured, please increase the prepared variable size by %d"},
      {u"可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
       u"attempt was made to assign a string variable in the storage location of the available DB variable"},
      {u"ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
       u"attempt was made to assign a string variable in the storage location of the user DB variable"},
      {u"システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
       u"attempt was made to assign a string variable in the storage location of the system DB variable"},
      {u"格納先 %d 代入値 %d  変数処理:エラー、代入できません",
       u"Storage loc %d  Substitute  %d  Variable Process error, unable to replace"},
      {u"格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません",
       u"Storage loc ID is 1500000～1600000[旧Common event self desig, cannot store"},
      {u"文字列をコモンセルフの整数域に代入しようとしました",
       u"attempted to assign the integer range of common self strings"},
      {u"可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
       u"attempt was made to assign a string in place to store the variable DB"},
      {u"ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
       u"attempt was made to assign a string in place to store the variable user DB"},
      {u"システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました",
       u"attempt was made to assign a string in place to store the variable system DB"},
      {u"格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました",
       u"Storage loc %d Substitute [%s]  String operation： assigned a variable in place to store the string"},
      {u"読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません",
       u"Destination ID is read [Common Event Self former variable] 1500000 to 1600000, it can not be loaded"},
      {u"「変数」呼び出し時の呼び出しIDが不適切です => ID %d",
       u"Call ID at the time of the call variables is inappropriate => ID %d"},
      {u"異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します",
       u"Attempted to load save data from a different game [%s]"},
      {u"ファイル 「%s」 を削除して下さい",
       u"Please delete file [%s]"},
      {u"[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。",
       u"[Save process] Test error specify the absolute address specified level folder(..)"},
      {u"セーブ処理エラー：ハードディスク容量が足りませんでした",
       u"Save error: Not enough space on HDD"},
      {u"不要なデータを削除して、ファイル容量を増やしてください",
       u"Please delete unnecessary files to clear space."},
      {u"マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します",
       u"Loaded save data with no map or Variant DB saved, game will be terminated."},
      {u"ERROR -1番目以下のデータを読みに行っています",
       u"ERROR: Reading data number 1"},
      {u"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください",
       u"ERROR: Saved data could not be saved, please check file access permissions."},
      {u"Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。",
       u"Cannot write to Game.ini \r\nCheck Access Permission settings."},
      {u"×NoData",
       u"X NoData"},
      {u"×LoopError",
       u"X LoopError"},
      {u"なし",
       u"No"},
      {u"マップファイル名が設定されていないマップに移動しようとしました。",
       u"Attemtped to move to map without map file name."},
      {u"マップファイル %s がありません",
       u"Map file name %s not present"},
      {u"エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。",
       u"Error: Map Data %s is corrupted\r\nor is not in the correct format."},
      {u"マップ移動エラー",
       u"Map move error"},
      {u"コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う可能性があります、最新ツールでロードしてください。",
       u"Failed to read common event file. \r\nData version may be different. Download newest tools."},
      {u"読み込み失敗",
       u"Read Failure"},
      {u"コモンイベントデータの読み込みに失敗しました",
       u"Failed to read Common event deta."},
      {u"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい",
       u"Type %d cannot be located in this DB. Confirm this is the correct DB."},
      {u"可変DB",
       u"Variant DB"},
      {u"データファイル %s がありません",
       u"Cannot find data file %s"},
      {u"タイルセットのロードに失敗しました、ファイル破損の可能性があります",
       u"Failed to load tile set. The file may be corrupted."},
      {u"タイルセットデータの読み込みに失敗しました",
       u"Failed to load tile set data."},
      {u"基本情報データ %s が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。\r\n\r\n・ファイルが存在しない。\r\n・暗号化ファイルとGame.exeのバージョンが異なる。",
       u"Cannot locate basic info data %s.\r\nThe following are possible reasons.\r\n* The file is missing.\r\n* The version of the encrypted file and Game.exe are different."},
      {u"基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません",
       u"Basic info data Game.dat is corrupted."},
      {u"コモンイベントファイル \"%s\"が破損しています。",
       u"Exception : \"%s\" is broken."},
  };
  // ASSERT_NE leaves the whole test at the first missing key, which also keeps row from being
  // dereferenced as null; a wrong English text only records a failure and the loop goes on.
  for (const Case& c : cases) {
    const MessageRow* row = findRow(c.key);
    ASSERT_NE(row, nullptr) << describe(c.key);
    EXPECT_EQ(row->english, c.english) << describe(c.key);
  }
}

// Texts the player writes to its log or reports beyond the listing: each has
// a row, so neither language shows "<ERROR STRING>" in their place.
TEST(MessageEnglish, LogLinesAndRefusalsOfThePlayerHaveRows) {
  // Only a row's existence and an English text that differs from the key are checked, so the
  // English may be reworded without touching this list, but a row whose English was left equal to
  // its Japanese key fails.
  const std::u16string_view keys[] = {
      u"ファイルアクセス処理の初期化...",
      u"成功\n",
      u"同時に開けるファイルの数が限界を超えました\n",
      u"アーカイブ「%s」を読み込めません：%s",
      u"アーカイブファイルを読み込めません",
      u"アーカイブのテーブルブロックが破損しています",
      u"基本情報データ Game.dat の文字コード設定 %d に対応する文字コードがありません。既定の文字コードで読み込みます",
  };
  for (std::u16string_view key : keys) {
    const MessageRow* row = findRow(key);
    ASSERT_NE(row, nullptr) << describe(key);
    // Comparing against the key catches a row added with its Japanese copied into the English
    // column.
    EXPECT_NE(row->english, key) << describe(key);
  }
}

}  // namespace
