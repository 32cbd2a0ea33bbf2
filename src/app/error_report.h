#pragma once
// The program-wide error report: every run-time error or warning in game
// data or event commands goes through reportError.
//
// This is the minimal form that the readers need now; the full report
// (error log, band on screen, key wait, debug log) replaces the body.

#include <string>

void reportError(bool flushSaves, std::string line1, std::string line2 = {}, std::string line3 = {});

// Lets tests see reports without a window: while set, reports go to the hook
// and nothing else happens.
using ErrorReportHook = void (*)(const std::string& line1, const std::string& line2, const std::string& line3);
void setErrorReportHook(ErrorReportHook hook);
