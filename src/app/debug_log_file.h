#pragma once
// "DebugLog.txt" as the save button writes it, made piece by piece: the log
// can be far longer than is wise to copy whole in memory.

#include <string>
#include <string_view>

// The file's bytes for a log handed over in pieces. Line ends become CR LF
// once each (CRs standing before a line feed go, then every line feed gets
// one CR), each escaped backslash (0x01 0x02 0x01) becomes a backslash, and
// the file ends at the log's first zero byte.
class DebugLogFileText {
 public:
  // Appends to `out` what this piece adds to the file; false once the
  // file has ended (the rest of the log is not saved).
  bool add(std::string_view log, std::string& out);
  // Appends the bytes still held back at the end of the log.
  void finish(std::string& out);

 private:
  void put(char c, std::string& out);
  void matchEscape(char c, std::string& out);

  size_t crsHeld_ = 0;     // CRs that a line feed may yet remove
  int escapeMatched_ = 0;  // bytes of 0x01 0x02 0x01 seen so far
  char last_ = 0;          // the last byte of the file so far
  bool ended_ = false;
};

// Writes the whole debug log to `path` as the save button does; false (after
// writeTextFile's message) when it cannot be written.
bool writeDebugLogFile(const std::string& path);
