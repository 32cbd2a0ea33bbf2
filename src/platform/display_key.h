#pragma once
// The key an X display expects in the connection setup, found where the
// protocol's own library finds it: the user's authority file (XAUTHORITY,
// else ".Xauthority" in HOME), by the family and address of the display's
// end of the connection and the display's number.

#include <sys/socket.h>

#include <cstdint>
#include <string>

struct KitDisplayKey {
  std::string name;  // empty: none found, the setup goes without one
  std::string data;
};

// The first "MIT-MAGIC-COOKIE-1" key of the authority file that fits the
// display `number` reached at `peer`.
KitDisplayKey kitFindDisplayKey(const sockaddr* peer, int number);

// The same, looked up in the bytes of an authority file, for a display of
// `family` (the file's numbering: 256 this machine, 0 IPv4, 6 IPv6) at
// `address`.
KitDisplayKey kitDisplayKeyIn(const std::string& file, uint16_t family, const std::string& address, int number);
