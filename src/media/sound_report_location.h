#pragma once
// Where a sound report arose: the running event and line. Kept apart from
// the database headers, whose location source shares its type's name.

#include <string>

std::string soundReportLocation();
