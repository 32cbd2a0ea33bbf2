#pragma once
// The variable operation (command 121): destination, assignment operator,
// operand 1, calculation operator, operand 2, in integer or real numbers,
// over a range of destinations, or on string destinations.

#include <cstdint>

struct EventInterpreter;

bool cmdVariable(EventInterpreter& interpreter);

// The calculation and assignment operators, exposed for the bound forms
// and the tests. Integer results of + - × are limited to ±2,000,000,000.
int32_t calculateInteger(int32_t op, int32_t a, int32_t b);
// `hasResult` false: operators 12-15 store nothing.
int32_t assignInteger(int32_t op, int32_t old, int32_t r, int32_t a, int32_t b, bool& hasResult);
// Tenths of a degree, 0 to 3599, of the vector (x, y).
int32_t angleOfVector(int32_t x, int32_t y);
