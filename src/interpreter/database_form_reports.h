#pragma once
// Reports of the database commands, apart from the database accessors
// (whose headers cannot be included together with the location text's).

#include <cstdint>

// A data number below 0, with the running command's location.
void reportNegativeDataNumber(int32_t data);
// A Changeable or User Database type that does not exist, with the running
// command's location.
void reportMissingType(int32_t type);
