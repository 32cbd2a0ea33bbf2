#include "core/error_report.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "core/globals.h"

namespace {

constexpr const char* kErrorLogName = "Game_ErrorLog.txt";

ErrorReportHook reportHook = nullptr;
ErrorPresenter presenter = nullptr;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, FileCloser>;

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

bool appendBytes(const std::string& path, const std::string& bytes) {
  FilePointer file(std::fopen(path.c_str(), "ab"));
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace

void setErrorReportHook(ErrorReportHook hook) { reportHook = hook; }

void setErrorPresenter(ErrorPresenter replacement) { presenter = replacement; }

void reportError(bool flushSaves, std::string line1, std::string line2, std::string line3) {
  if (reportHook) {
    reportHook(line1, line2, line3);
    return;
  }
  if (presenter) presenter(flushSaves, std::move(line1), std::move(line2), std::move(line3));
}

bool appendErrorLog(const std::string& line) {
  const std::string path = exeFolder + kErrorLogName;
  const std::string bytes = withCrLf(line) + "\r\n";
  if (appendBytes(path, bytes)) return true;
  // A log that cannot be extended is started afresh once; if even that
  // fails the line is dropped, and the report goes on without it.
  std::remove(path.c_str());
  FilePointer created(std::fopen(path.c_str(), "wb"));
  if (created) {
    std::fclose(created.release());
    appendBytes(path, bytes);
  }
  return false;
}
