#include "interpreter/debug_log.h"

#include <algorithm>

#include "core/globals.h"
#include "core/processing_location.h"
#include "core/text_encoding.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/interpreter_services.h"
#include "platform/scratch_file.h"

std::string debugLogLocation() {
  std::string text = " -->[";
  if (currentMapEventId != -1) text += formatMessage("MapEv%d/", currentMapEventId);
  if (currentCommonEventId != -1) text += formatMessage(translateUtf8(u"ｺﾓﾝ%d/"), currentCommonEventId);
  text += formatMessage(translateUtf8(u"%d行]"), currentLine);
  return text;
}

void appendDebugLogLine(const std::string& utf8Line) {
  if (!debugWindowIsOpen()) return;
  debugLog += utf8ToCodePage(utf8Line, gameLocaleName());
  debugLog += "\r\n";
  keepDebugLogBounded();
}

void noteDebugLogChanged() {
  if (interpreterServices.debugLogChanged) interpreterServices.debugLogChanged();
}

namespace {

// The text held in memory, and what stays of it when older text goes to
// disk: the window shows the last 2000 bytes, and a few MiB of text apart
// make moves rare.
constexpr size_t kMostHeldBytes = size_t{8} << 20;
constexpr size_t kKeptBytes = size_t{1} << 20;

struct DebugLogDisk {
  KitScratchFile file;
  bool tried = false;  // a scratch file was asked for since the last empty
  int64_t dropped = 0;
  size_t mostHeld = kMostHeldBytes;
  size_t kept = kKeptBytes;
};

DebugLogDisk& debugLogDisk() {
  static DebugLogDisk instance;
  return instance;
}

}  // namespace

void keepDebugLogBounded() {
  DebugLogDisk& d = debugLogDisk();
  // The string's capacity is the memory it holds.
  if (debugLog.capacity() <= d.mostHeld || debugLog.size() <= d.kept) return;
  const size_t older = debugLog.size() - d.kept;
  if (!d.tried) {
    d.tried = true;
    d.file.open(exeFolder);
  }
  if (!d.file.append(std::string_view(debugLog).substr(0, older))) d.dropped += static_cast<int64_t>(older);
  // A fresh string, so the capacity goes too.
  std::string newest(debugLog, older);
  debugLog.swap(newest);
}

void emptyDebugLog() {
  debugLog.clear();
  debugLog.shrink_to_fit();
  DebugLogDisk& d = debugLogDisk();
  d.file.clear();
  d.dropped = 0;
}

int64_t wholeDebugLogBytes() { return debugLogDisk().file.size() + static_cast<int64_t>(debugLog.size()); }

bool readDebugLogPiece(int64_t offset, size_t count, std::string& into) {
  into.clear();
  const DebugLogDisk& d = debugLogDisk();
  const int64_t onDisk = d.file.size();
  if (offset < onDisk) {
    into.resize(static_cast<size_t>(std::min<int64_t>(onDisk - offset, static_cast<int64_t>(count))));
    const int64_t got = d.file.read(offset, into.data(), into.size());
    if (got != static_cast<int64_t>(into.size())) {
      into.clear();
      return false;
    }
    return true;
  }
  const size_t from = static_cast<size_t>(offset - onDisk);
  if (from < debugLog.size()) into.assign(debugLog, from, count);
  return true;
}

int64_t debugLogBytesOnDisk() { return debugLogDisk().file.size(); }
int64_t debugLogBytesDropped() { return debugLogDisk().dropped; }

void setDebugLogMemoryBound(size_t most, size_t kept) {
  DebugLogDisk& d = debugLogDisk();
  d.mostHeld = most > 0 ? most : kMostHeldBytes;
  d.kept = kept > 0 ? kept : kKeptBytes;
}
