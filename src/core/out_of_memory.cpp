#include "core/out_of_memory.h"

#include <cstdio>

#include "core/error_report.h"
#include "core/globals.h"
#include "i18n/translate.h"

std::string outOfMemoryMessage() { return translateUtf8(u"メモリが不足しました。ゲームを終了します"); }

void logOutOfMemory() noexcept {
  try {
    const std::string message = outOfMemoryMessage();
    std::fprintf(stderr, "%s\n", message.c_str());
    if (!exeFolder.empty()) appendErrorLog(message);
  } catch (...) {
    // Not even the message fits: the status alone tells the kind.
    std::fputs("Out of memory.\n", stderr);
  }
}
