#include "core/thread_limit.h"

#include <cstdio>

#include "core/error_report.h"
#include "core/globals.h"
#include "i18n/translate.h"

std::string threadLimitMessage() {
  return translateUtf8(u"システムのスレッド数の上限に達したため、スレッドを開始できません。ゲームを終了します");
}

void logThreadLimit() noexcept {
  try {
    const std::string message = threadLimitMessage();
    std::fprintf(stderr, "%s\n", message.c_str());
    if (!exeFolder.empty()) appendErrorLog(message);
  } catch (...) {
    std::fputs("No thread could be started.\n", stderr);
  }
}
