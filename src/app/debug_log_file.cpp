#include "app/debug_log_file.h"

#include "core/path_helpers.h"
#include "interpreter/debug_log.h"

namespace {
constexpr char kEscape[3] = {'\x01', '\x02', '\x01'};
}  // namespace

bool DebugLogFileText::add(std::string_view log, std::string& out) {
  for (const char c : log) {
    if (ended_) return false;
    if (c == '\0') {
      finish(out);
      ended_ = true;
      return false;
    }
    if (c == '\r') {
      ++crsHeld_;
      continue;
    }
    // A line feed takes the CRs before it away.
    if (c != '\n')
      for (; crsHeld_ > 0; --crsHeld_) matchEscape('\r', out);
    crsHeld_ = 0;
    matchEscape(c, out);
  }
  return !ended_;
}

void DebugLogFileText::finish(std::string& out) {
  if (ended_) return;
  for (; crsHeld_ > 0; --crsHeld_) matchEscape('\r', out);
  for (int i = 0; i < escapeMatched_; ++i) put(kEscape[i], out);
  escapeMatched_ = 0;
}

// The escaped backslash is found from left to right without overlaps, as a
// search from the end of each match finds it.
void DebugLogFileText::matchEscape(char c, std::string& out) {
  if (c == kEscape[escapeMatched_]) {
    if (++escapeMatched_ == 3) {
      escapeMatched_ = 0;
      put('\\', out);
    }
    return;
  }
  // Matched bytes that lead nowhere are file text; the last of them may
  // start a match again (0x01 0x01 ...), which only a 0x01 can.
  const int matched = escapeMatched_;
  escapeMatched_ = 0;
  if (matched == 1 && c == '\x01') {
    put('\x01', out);
    escapeMatched_ = 1;
    return;
  }
  for (int i = 0; i < matched; ++i) put(kEscape[i], out);
  if (c == kEscape[0]) {
    escapeMatched_ = 1;
    return;
  }
  put(c, out);
}

void DebugLogFileText::put(char c, std::string& out) {
  if (c == '\n' && last_ != '\r') out.push_back('\r');
  out.push_back(c);
  last_ = c;
}

bool writeDebugLogFile(const std::string& path) {
  // Read and written a few MiB at a time.
  constexpr size_t kPieceBytes = size_t{4} << 20;
  DebugLogFileText text;
  const int64_t total = wholeDebugLogBytes();
  int64_t at = 0;
  std::string raw;
  return writeFileInPieces(path, [&](std::string& piece) {
    if (at >= total || !readDebugLogPiece(at, kPieceBytes, raw) || raw.empty()) {
      text.finish(piece);
      return false;
    }
    at += static_cast<int64_t>(raw.size());
    return text.add(raw, piece);
  });
}
