/*
 * Builds the title bar's texts from plain numbers and reads no game state. Skip levels map to
 * labels, microsecond durations become a "ms.tenths" figure with a mark bar, and poll counts
 * become an hours, minutes and seconds clock.
 */
#include "app/title_bar_texts.h"

#include <algorithm>

#include "i18n/format_message.h"
#include "i18n/translate.h"

namespace {

// Levels other than 0 and 1 take the third label.
const char* skipSettingText(int32_t level) {
  switch (level) {
    case 0: return translateUtf8(u"高スペック用/なめらか");
    case 1: return translateUtf8(u"中スペック用/ノーマル");
    default: return translateUtf8(u"低スペック用/ガクガク");
  }
}

const char* skipShortText(int32_t level) {
  switch (level) {
    case 0: return "NoSkip";
    case 1: return "Skipx2";
    default: return "Skipx3";
  }
}

std::string updateTimeBar(int64_t milliseconds) {
  constexpr int kMostMarks = 21;
  std::string bar;
  int marks = 0;
  // One pass per millisecond, stopping at 21 marks. For example, 30 gives ten "|" (i 0–9), five
  // "■" (i 12, 15, 18, 21, 24) and no "★".
  for (int64_t i = 0; i < milliseconds && marks < kMostMarks; ++i) {
    if (i < 10) {
      bar += "|";
      ++marks;
    } else if (i <= 25) {
      if (i % 3 == 0) {
        bar += translateUtf8(u"■");
        ++marks;
      }
    } else if (i % 5 == 0) {
      bar += translateUtf8(u"★");
      ++marks;
    }
  }
  return bar;
}

}  // namespace

std::string informationTitleText(int32_t drawnRate, int32_t internalRate, int32_t skipLevel, int32_t clipAllowed,
                                 int32_t clipOn) {
  const std::string skip = skipSettingText(skipLevel);
  if (clipAllowed == 1)
    return formatMessage(
        translateUtf8(u"[描画FPS%d/内部FPS%d] [%s(F5で変更)]\u3000 F8:情報変更 / F9:カーソルロック[%s]"), drawnRate,
        internalRate, skip, std::string(clipOn == 1 ? "ON" : "OFF"));
  return formatMessage(translateUtf8(u"[描画FPS%d/内部FPS%d] [%s(F5で変更)]\u3000 F8:情報変更"), drawnRate,
                       internalRate, skip);
}

std::string scaleWarningText(int32_t seconds) {
  return formatMessage(
      translateUtf8(
          u"画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]"),
      seconds);
}

std::string updateTimeText(const std::array<int64_t, 5>& updateTimes) {
  int64_t longest = std::max<int64_t>(0, updateTimes[0]);
  for (size_t i = 1; i < updateTimes.size(); ++i) longest = std::max(longest, updateTimes[i]);
  // Durations are in microseconds: 16700 gives "16.7ms", followed by the bar for 16 ms (ten "|"
  // and "■" at 12 and 15).
  return formatMessage("%I64d.%I64d", longest / 1000, (longest % 1000) / 100) + "ms" + updateTimeBar(longest / 1000);
}

std::string timingTitleText(const TimingTitleValues& v) {
  // The draw time is split the same way, and command steps are shown in thousands with one
  // decimal: 12345 steps become "12.3k".
  return formatMessage(
      translateUtf8(u"FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s"), v.drawnRate,
      v.drawTimeUs / 1000, (v.drawTimeUs % 1000) / 100, std::string(skipShortText(v.skipLevel)), v.internalRate,
      v.mouseX, v.mouseY, v.graphCount, v.commandSteps / 1000, (v.commandSteps % 1000) / 100, v.updateTime);
}

std::string replayClockText(int32_t playedPolls) {
  // At 60 polls a second, 216000 polls make an hour and 3600 a minute. For example, 223260 polls
  // give "01:02:01".
  return formatMessage("%.2i:%.2i:%.2i", playedPolls / 216000, (playedPolls % 216000) / 3600,
                       (playedPolls % 3600) / 60);
}
