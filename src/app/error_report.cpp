/*
 * Sends each report to the hook when one is set; otherwise it prints the three lines and a
 * separator to standard error.
 */
#include "app/error_report.h"

#include <cstdio>

namespace {
ErrorReportHook reportHook = nullptr;
}

void setErrorReportHook(ErrorReportHook hook) { reportHook = hook; }

void reportError(bool, std::string line1, std::string line2, std::string line3) {
  if (reportHook) {
    reportHook(line1, line2, line3);
    return;
  }
  std::fprintf(stderr, "%s\n%s\n%s\n--------------------\n", line1.c_str(), line2.c_str(), line3.c_str());
}
