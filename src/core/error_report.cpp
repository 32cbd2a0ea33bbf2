#include "core/error_report.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <utility>

#include "core/globals.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

constexpr const char* kErrorLogName = "Game_ErrorLog.txt";

ErrorReportHook reportHook = nullptr;
ErrorPresenter presenter = nullptr;
int64_t reportEndedUs = std::numeric_limits<int64_t>::min();

// Lone line feeds become CR LF; a CR LF already there stays as it is.
std::string withCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Never through a link at the log's name: a game could plant one that
// makes every report write into a file outside its folder.
bool appendBytes(const std::string& path, const std::string& bytes) {
  return kitWriteFileNoFollow(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), true);
}

}  // namespace

void setErrorReportHook(ErrorReportHook hook) { reportHook = hook; }

void setErrorPresenter(ErrorPresenter replacement) { presenter = replacement; }

void reportError(bool flushSaves, std::string line1, std::string line2, std::string line3) {
  if (reportHook) {
    reportHook(line1, line2, line3);
    return;
  }
  if (!presenter) return;
  presenter(flushSaves, std::move(line1), std::move(line2), std::move(line3));
  reportEndedUs = kitGetUs();
}

int64_t errorReportEndedUs() { return reportEndedUs; }

bool appendErrorLog(const std::string& line) {
  const std::string path = exeFolder + kErrorLogName;
  const std::string bytes = withCrLf(line) + "\r\n";
  if (appendBytes(path, bytes)) return true;
  // A log that cannot be extended is started afresh once (a link in its
  // place goes, not what it points at); if even that fails the line is
  // dropped, and the report goes on without it.
  std::remove(path.c_str());
  appendBytes(path, bytes);
  return false;
}
