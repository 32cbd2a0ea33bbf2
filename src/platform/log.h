#pragma once
// The kit's own log, enabled in test play. It goes to standard error and,
// once a log file is named, to that file as well.

#include <string>

int kitSetLogEnabled(int enabled);
int kitIsLogEnabled();
// Appends text as given (callers end their lines themselves).
int kitLogAdd(const std::string& utf8Text);
// A line for whoever started the program, whether or not the log is
// enabled: on standard error, where a message box goes without a display.
// The line break is added here.
void kitPrintNotice(const std::string& utf8Line);
// Names the file the log is appended to ("" for none).
void kitSetLogFile(const std::string& path);
