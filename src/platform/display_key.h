#pragma once
// The key an X display expects in the connection setup, found where the
// protocol's own library finds it: the user's authority file (XAUTHORITY,
// else ".Xauthority" in HOME), by the family and address of the display's
// end of the connection and the display's number.

#include <sys/socket.h>

#include <cstddef>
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

// Why the X library's own read of the authority file would not come to the
// file's end at once. The library reads it with plain waiting reads when it
// connects, with no bound of its own: a start it holds there never ends.
// `none` also where there is no file, or it reads as empty (/dev/null, an
// empty key, a folder): the library then goes on without a key.
enum class KitKeyFileTrouble {
  none,
  pipe,      // a named pipe (or a link to one): its reads wait for a writer
  socket,    // a socket: no file of keys at all
  waits,     // a device with nothing to read yet
  tooLarge,  // more than kKitLargestDisplayKeyFile bytes, or a device that does not end
};
struct KitKeyFileCheck {
  KitKeyFileTrouble trouble = KitKeyFileTrouble::none;
  std::string path;  // the file the library would read; empty: none
};
// The largest authority file read; a larger one is none of the protocol's.
inline constexpr size_t kKitLargestDisplayKeyFile = size_t{1} << 20;
// Looks at the file without waiting on it.
KitKeyFileCheck kitCheckDisplayKeyFile();
