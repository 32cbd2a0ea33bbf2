#pragma once
// Angles of commands and pictures are tenths of a degree. Turning them into
// radians and back uses pi to ten decimals, not the double nearest pi:
// games depend on the truncated results that value gives.

inline constexpr double kTenDecimalPi = 3.1415926535;
