#include "platform/display_contact.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "loopback_display.h"
#include "scoped_environment.h"
#include "platform/display_key.h"

namespace {

// A socket file at `path`, as a display or a key file stands in for; -1
// when it cannot be made.
int socketBoundAt(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Points XAUTHORITY at `path` for one scope.
class ScopedAuthority : public ScopedEnvironment {
 public:
  explicit ScopedAuthority(const std::string& path) : ScopedEnvironment("XAUTHORITY", path.c_str()) {}
};

// Display names, and where the protocol's library goes with each.
struct NameCase {
  const char* name;
  bool valid;
  bool local;
  bool tcp;
  const char* host;
  int number;
  int port;
};
const NameCase kDisplayNames[] = {
    {":0", true, true, true, "", 0, 6000},
    {":1.2", true, true, true, "", 1, 6001},
    {"unix:3", true, true, false, "", 3, 6003},
    {"unix/:4.0", true, true, false, "", 4, 6004},
    {"localhost:10.0", true, false, true, "localhost", 10, 6010},
    {"127.0.0.1:77", true, false, true, "127.0.0.1", 77, 6077},
    {"[::1]:2", true, false, true, "::1", 2, 6002},
    {"::1:2", true, false, true, "::1", 2, 6002},
    {"tcp/far:5", true, false, true, "far", 5, 6005},
    {"inet6/[::1]:6", true, false, true, "::1", 6, 6006},
    // The protocol names the local socket, whatever host is written.
    {"unix/far:4", true, true, false, "", 4, 6004},
    // The numbers as strtoul reads them: zeros, blanks and a sign before
    // the digits, as many digits as it takes, wrapped into an int; the
    // port cut to 16 bits.
    {":0000081", true, true, true, "", 81, 6081},
    {"host:000081.0", true, false, true, "host", 81, 6081},
    {"127.0.0.1:0000000000000000000000000007", true, false, true, "127.0.0.1", 7, 6007},
    {":59535", true, true, true, "", 59535, 65535},
    {":59536", true, true, true, "", 59536, 0},
    {":65609", true, true, true, "", 65609, 6073},
    {":4294967369", true, true, true, "", 73, 6073},
    {":+73", true, true, true, "", 73, 6073},
    {": 73", true, true, true, "", 73, 6073},
    {":73.+0", true, true, true, "", 73, 6073},
    {"unix:+73", true, true, false, "", 73, 6073},
    {"127.0.0.1:+73", true, false, true, "127.0.0.1", 73, 6073},
    {":-3", true, true, true, "", -3, 5997},
    {":18446744073709551616", true, true, true, "", -1, 5999},
    {":99999999", true, true, true, "", 99999999, 63599},
    // A host of one colon more is a host name like any other.
    {"host::0", true, false, true, "host:", 0, 6000},
    // Read, but no way is tried: a protocol the library does not speak, a
    // host beside a protocol that is not TCP, a name in brackets that is no
    // address... 
    {"ssh/far:0", false, false, false, "", 0, 0},
    {"host/unix:4", false, false, false, "", 0, 0},
    {"tcp/:4", false, false, false, "", 0, 0},
    {"/tmp/launch-x/org.server:0", false, false, false, "", 0, 0},
    // ...and names not read at all.
    {"", false, false, false, "", 0, 0},
    {"far", false, false, false, "", 0, 0},
    {"far:", false, false, false, "", 0, 0},
    {":x", false, false, false, "", 0, 0},
    {":0.y", false, false, false, "", 0, 0},
    {":73.", false, false, false, "", 0, 0},
    {":73.0 ", false, false, false, "", 0, 0},
    {":+", false, false, false, "", 0, 0},
    {":0x10", false, false, false, "", 0, 0},
};

TEST(DisplayContact, DisplayNamesLeadWhereTheProtocolsLibraryGoes) {
  for (const NameCase& c : kDisplayNames) {
    SCOPED_TRACE(c.name);
    const KitXDisplayAddress address = kitParseXDisplayName(c.name);
    EXPECT_EQ(address.valid, c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(address.local, c.local);
    EXPECT_EQ(address.tcp, c.tcp);
    EXPECT_EQ(address.host, c.host);
    EXPECT_EQ(address.number, c.number);
    EXPECT_EQ(kitXDisplayPort(address.number), c.port);
  }
  // An address in brackets is never looked up as a name.
  EXPECT_TRUE(kitParseXDisplayName("[::1]:2").numericV6);
  EXPECT_FALSE(kitParseXDisplayName("::1:2").numericV6);
}

// The rules written out for where the protocol's library is missing read
// every name as the library itself does.
TEST(DisplayContact, TheWrittenRulesReadNamesAsTheLibraryDoes) {
  if (!kitReadXDisplayNameByLibrary(":0")) GTEST_SKIP() << "the protocol's library (libxcb.so.1) is not installed";
  std::vector<std::string> names;
  for (const NameCase& c : kDisplayNames) names.emplace_back(c.name);
  for (const char* more : {":3.4294967297", ":\t7", ":\n7", "  :3", "a/b/c:1", "/x:1", "[foo]:4", ": -5", ":-",
                           ":1.", ":1.2.3", "unix:", "x:1:2", ":1/2", "h:+0.-1"})
    names.emplace_back(more);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::optional<KitXDisplayReading> byLibrary = kitReadXDisplayNameByLibrary(name);
    ASSERT_TRUE(byLibrary);
    const KitXDisplayReading byRules = kitReadXDisplayNameByRules(name);
    EXPECT_EQ(byRules.read, byLibrary->read);
    EXPECT_EQ(byRules.host, byLibrary->host);
    EXPECT_EQ(byRules.number, byLibrary->number);
    EXPECT_EQ(byRules.screen, byLibrary->screen);
  }
}

// A name the X library goes nowhere with is handed to the windowing
// library only where it goes on to a Wayland display; elsewhere the contact
// gives up on it, and the library is never started on a name on which the
// contact reached no verdict.
TEST(DisplayContact, ANameThatLeadsNowhereIsLeftOnlyToAWaylandDisplayThatFollows) {
  char made[] = "/tmp/kova_wayland_XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string runtime = made;
  const std::string socketPath = runtime + "/wayland-0";
  const int listener = socketBoundAt(socketPath);
  ASSERT_GE(listener, 0) << socketPath;
  struct Case {
    const char* what;
    const char* drivers;
    const char* runtimeDir;  // XDG_RUNTIME_DIR
    const char* waylandDisplay;
    const char* waylandSocket;
    KitDisplayAnswer answer;
  } cases[] = {
      {"no Wayland display", nullptr, nullptr, nullptr, nullptr, KitDisplayAnswer::unreadable},
      {"its socket by the name the client library takes by itself", nullptr, made, nullptr, nullptr,
       KitDisplayAnswer::notAsked},
      {"its socket by its path", nullptr, nullptr, socketPath.c_str(), nullptr, KitDisplayAnswer::notAsked},
      {"a socket handed over", nullptr, nullptr, nullptr, "7", KitDisplayAnswer::notAsked},
      {"another name, with no socket", nullptr, made, "wayland-9", nullptr, KitDisplayAnswer::unreadable},
      {"only the X driver asked for", "x11", made, nullptr, nullptr, KitDisplayAnswer::unreadable},
      {"the Wayland driver asked for after it", "x11,wayland", made, nullptr, nullptr, KitDisplayAnswer::notAsked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnvironment display("DISPLAY", "ssh/far:0");
    const ScopedEnvironment drivers("SDL_VIDEODRIVER", c.drivers);
    const ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
    const ScopedEnvironment waylandDisplay("WAYLAND_DISPLAY", c.waylandDisplay);
    const ScopedEnvironment waylandSocket("WAYLAND_SOCKET", c.waylandSocket);
    kitForgetGivenUpDisplay();
    KitDisplayConnection kept;
    EXPECT_EQ(kitFirstContactWithDisplay(kept), c.answer);
    EXPECT_EQ(kitDisplayGivenUp(kitFirstContactWithDisplay(kept)), c.answer == KitDisplayAnswer::unreadable);
  }
  kitForgetGivenUpDisplay();
  ::close(listener);
  std::filesystem::remove_all(runtime);
}

TEST(DisplayContact, OnlyAStartThatTriesTheXDisplayFirstAsksIt) {
  struct Case {
    const char* drivers;
    const char* display;
    bool asked;
  } cases[] = {
      {nullptr, ":0", true},      {"", ":0", true},          {"x11", ":0", true},
      {"X11,wayland", ":0", true}, {"wayland,x11", ":0", false}, {"dummy", ":0", false},
      {"offscreen", ":0", false}, {nullptr, nullptr, false},  {nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drivers ? c.drivers : "(unset)") + " " + (c.display ? c.display : "(unset)"));
    EXPECT_EQ(kitX11ComesFirst(c.drivers, c.display), c.asked);
  }
}

TEST(DisplayContact, TheAnswerSaysWhetherTheDisplayTookTheConnectionAndReplied) {
  const ScopedAuthority noKeys(::testing::TempDir() + "no_such_authority_file");
  {
    SCOPED_TRACE("a display that answers");
    LoopbackDisplay display(LoopbackDisplay::Manner::answers);
    ASSERT_TRUE(display.listening());
    EXPECT_EQ(kitAskXDisplay(display.name(), 3000), KitDisplayAnswer::answered);
    // The connection setup: least significant byte first, version 11.0,
    // no authorisation.
    EXPECT_EQ(display.received(), std::string("l\0\x0b\0\0\0\0\0\0\0\0\0", 12));
  }
  {
    SCOPED_TRACE("a display that takes the connection and never answers");
    LoopbackDisplay display(LoopbackDisplay::Manner::silent);
    ASSERT_TRUE(display.listening());
    EXPECT_EQ(kitAskXDisplay(display.name(), 300), KitDisplayAnswer::silent);
    EXPECT_EQ(display.connectionsTaken(), 1);
  }
  {
    SCOPED_TRACE("a display that closes the connection unanswered");
    LoopbackDisplay display(LoopbackDisplay::Manner::closes);
    ASSERT_TRUE(display.listening());
    EXPECT_EQ(kitAskXDisplay(display.name(), 3000), KitDisplayAnswer::refused);
  }
  {
    SCOPED_TRACE("nothing listens");
    // A port held bound without listening: nobody else can listen there.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int number = 0;
    for (number = 400; number < 600; ++number) {
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    }
    ASSERT_LT(number, 600);
    EXPECT_EQ(kitAskXDisplay("127.0.0.1:" + std::to_string(number), 3000), KitDisplayAnswer::refused);
    ::close(fd);
  }
  EXPECT_EQ(kitAskXDisplay("ssh/far:0", 3000), KitDisplayAnswer::notAsked);
}

// One entry of an authority file: the family, then counted fields, all
// numbers big-endian.
std::string authorityEntry(uint16_t family, const std::string& address, const std::string& number,
                           const std::string& name, const std::string& data) {
  std::string entry;
  auto put16 = [&](size_t value) {
    entry.push_back(static_cast<char>((value >> 8) & 0xFF));
    entry.push_back(static_cast<char>(value & 0xFF));
  };
  put16(family);
  for (const std::string* field : {&address, &number, &name, &data}) {
    put16(field->size());
    entry += *field;
  }
  return entry;
}

std::string thisMachine() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// The key in the setup is the one the protocol's own library would send,
// so that a forwarded display, which checks it before it passes the setup
// on, lets the setup through rather than complaining to its user.
TEST(DisplayContact, TheSetupCarriesTheDisplaysKeyFromTheAuthorityFile) {
  const std::string cookie = "MIT-MAGIC-COOKIE-1";
  const std::string key(16, '\x5a');
  // The IPv6 loopback last: a machine without one skips only its row.
  for (const auto loopback : {LoopbackDisplay::Loopback::v4, LoopbackDisplay::Loopback::v6}) {
    const bool v6 = loopback == LoopbackDisplay::Loopback::v6;
    SCOPED_TRACE(v6 ? "[::1]" : "127.0.0.1");
    LoopbackDisplay display(LoopbackDisplay::Manner::answers, 30, loopback);
    if (v6 && !display.listening()) GTEST_SKIP() << "this machine has no IPv6 loopback to listen on: the [::1] row is not run";
    ASSERT_TRUE(display.listening());
    const std::string number = display.name().substr(display.name().rfind(':') + 1);
    // Either loopback is this machine, named by its name; the entries before
    // the right one are for another display, by address, or of another kind.
    const std::string file =
        authorityEntry(256, thisMachine(), "1", cookie, std::string(16, '\x11')) +
        authorityEntry(0, std::string("\x7f\0\0\x01", 4), number, cookie, std::string(16, '\x22')) +
        authorityEntry(6, std::string(15, '\0') + '\x01', number, cookie, std::string(16, '\x44')) +
        authorityEntry(256, thisMachine(), number, "XDM-AUTHORIZATION-1", std::string(16, '\x33')) +
        authorityEntry(256, thisMachine(), number, cookie, key);
    const std::string path = ::testing::TempDir() + "display_key_authority." + std::to_string(::getpid());
    std::ofstream(path, std::ios::binary) << file;
    KitDisplayAnswer answer;
    {
      const ScopedAuthority keys(path);
      answer = kitAskXDisplay(display.name(), 3000);
    }
    std::remove(path.c_str());
    EXPECT_EQ(answer, KitDisplayAnswer::answered);
    const std::string expected =
        std::string("l\0\x0b\0\0\0\x12\0\x10\0\0\0", 12) + cookie + std::string(2, '\0') + key;
    EXPECT_EQ(display.received(), expected);
  }
}

// The key file is read only when it is a regular file: a pipe that nobody
// writes to would hold the contact's bounded wait for ever at its opening.
TEST(DisplayContact, AKeyFileThatIsNoRegularFileGivesNoKeyAtOnce) {
  char folder[] = "/tmp/kova_display_key_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string pipe = std::string(folder) + "/authority";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  KitDisplayKey key{"unset", ""};
  bool atOnce = false;
  {
    const ScopedAuthority keys(pipe);
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    auto looking = std::async(std::launch::async, [&] { return kitFindDisplayKey(reinterpret_cast<const sockaddr*>(&local), 0); });
    // A bound for a loaded machine; a lookup still held by the pipe then is
    // let go by a writer that comes and goes.
    atOnce = looking.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!atOnce) {
      const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    key = looking.get();
  }
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(atOnce) << "the lookup waited on the pipe";
  EXPECT_TRUE(key.name.empty()) << key.name;
}

// What the X library's own read of the key file would meet, judged without
// waiting on it: only a file that reads to its end at once, within the
// cap, lets the start go on; no file, an empty one, /dev/null or a folder
// give no key and do not hold it.
TEST(DisplayContact, AKeyFileIsJudgedByWhetherItsReadWouldEndAtOnce) {
  char made[] = "/tmp/kova_key_file_XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string folder = made;
  const std::string pipe = folder + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink(pipe, folder + "/link");
  std::ofstream(folder + "/small", std::ios::binary) << authorityEntry(65535, "", "", "MIT-MAGIC-COOKIE-1", "k");
  std::ofstream(folder + "/empty", std::ios::binary).flush();
  std::ofstream(folder + "/large", std::ios::binary) << std::string(kKitLargestDisplayKeyFile + 1, 'x');
  std::filesystem::create_directory(folder + "/folder");
  const std::string socketPath = folder + "/socket";
  const int listener = socketBoundAt(socketPath);
  ASSERT_GE(listener, 0) << socketPath;
  struct Case {
    std::string file;
    KitKeyFileTrouble trouble;
  } cases[] = {
      {folder + "/small", KitKeyFileTrouble::none},
      {folder + "/empty", KitKeyFileTrouble::none},
      {folder + "/missing", KitKeyFileTrouble::none},
      {folder + "/folder", KitKeyFileTrouble::none},
      {"/dev/null", KitKeyFileTrouble::none},
      {"", KitKeyFileTrouble::none},  // XAUTHORITY set empty names no file
      {pipe, KitKeyFileTrouble::pipe},
      {folder + "/link", KitKeyFileTrouble::pipe},
      {socketPath, KitKeyFileTrouble::socket},
      {folder + "/large", KitKeyFileTrouble::tooLarge},
      {"/dev/zero", KitKeyFileTrouble::tooLarge},
      // A new terminal's far end: nothing to read until someone writes.
      {"/dev/ptmx", KitKeyFileTrouble::waits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.file.rfind("/dev/", 0) == 0 && ::access(c.file.c_str(), R_OK) != 0) continue;
    const ScopedAuthority keys(c.file);
    auto checking = std::async(std::launch::async, [] { return kitCheckDisplayKeyFile(); });
    const bool atOnce = checking.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A check held by the pipe is let go by a writer that comes and goes.
    if (!atOnce) {
      const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(atOnce) << "the check waited on the file";
    const KitKeyFileCheck check = checking.get();
    EXPECT_EQ(check.trouble, c.trouble);
    EXPECT_EQ(check.path, c.file);
  }
  ::close(listener);
  std::filesystem::remove_all(folder);
}

// The lookup of the display's host counts inside the contact's wait; a host
// not found is said as such, this machine's own name not found leaves
// nothing that took the connection.
TEST(DisplayContact, TheHostsLookupIsBoundAndItsFailureSaid) {
  const ScopedAuthority noKeys(::testing::TempDir() + "no_such_authority_file");
  {
    SCOPED_TRACE("a lookup that never finishes");
    const ScopedNameLookup lookup(ScopedNameLookup::Manner::stalls);
    EXPECT_EQ(kitAskXDisplay("stalled.invalid:81", 300), KitDisplayAnswer::hostUnanswered);
    EXPECT_EQ(lookup.calls(), 1);
  }
  {
    SCOPED_TRACE("a host not found");
    const ScopedNameLookup lookup(ScopedNameLookup::Manner::notFound);
    EXPECT_EQ(kitAskXDisplay("nohost.invalid:81", 3000), KitDisplayAnswer::hostNotFound);
    EXPECT_EQ(lookup.calls(), 1);
  }
  {
    SCOPED_TRACE("no local socket, and this machine's name not found");
    const ScopedNameLookup lookup(ScopedNameLookup::Manner::notFound);
    EXPECT_EQ(kitAskXDisplay(":97", 3000), KitDisplayAnswer::refused);
    EXPECT_EQ(lookup.calls(), 1);
  }
}

TEST(DisplayContact, AnAuthorityFileCutShortGivesNoKey) {
  const std::string entry = authorityEntry(65535, "", "", "MIT-MAGIC-COOKIE-1", std::string(16, 'k'));
  EXPECT_EQ(kitDisplayKeyIn(entry, 256, "here", 0).data, std::string(16, 'k'));
  for (size_t cut = 0; cut < entry.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_TRUE(kitDisplayKeyIn(entry.substr(0, cut), 256, "here", 0).name.empty());
  }
}

}  // namespace
