/*
 * Builds the translated thread-limit message and passes it, with an English log text, to
 * logRunEndMessage.
 */
#include "core/thread_limit.h"

#include "core/out_of_memory.h"
#include "i18n/translate.h"

std::string threadLimitMessage() {
  return translateUtf8(u"システムのスレッド数の上限に達したため、スレッドを開始できません。ゲームを終了します");
}

void logThreadLimit() noexcept { logRunEndMessage(threadLimitMessage, "No thread could be started."); }
