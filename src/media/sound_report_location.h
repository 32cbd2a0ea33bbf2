#pragma once
// Where a sound report arose: the running event and line. Kept apart from
// the database headers, whose location source shares its type's name.

#include <cstdint>
#include <string>

std::string soundReportLocation();
// An item the kind's System Database type does not hold.
void reportMissingSoundItem(int kind, int32_t item);
