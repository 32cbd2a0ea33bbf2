/*
 * Keeps the set of causes already reported, so each cause is reported once until the set is
 * cleared.
 */
#include "media/report_once.h"

#include <set>

namespace {

// std::less<> lets a string_view be looked up without first building a string.
std::set<std::string, std::less<>>& reportedCauses() {
  static std::set<std::string, std::less<>> causes;
  return causes;
}

}  // namespace

bool firstReportOf(std::string_view cause) {
  auto& causes = reportedCauses();
  if (causes.find(cause) != causes.end()) return false;
  causes.emplace(cause);
  return true;
}

void forgetReportedCauses() { reportedCauses().clear(); }
