// The player's exit status says how its run ended.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "app/shutdown.h"
#include "builder/event_writer.h"
#include "core/exit_status.h"
#include "core/out_of_memory.h"
#include "core/thread_limit.h"
#include "interpreter/script_codes.h"
#include "media/choice_window.h"
#include "platform/sanitizer.h"
#include "platform/sdl_library.h"
#include "platform/thread_start.h"
#include "platform/window.h"
#include "child_process.h"
#include "fresh_process.h"
#include "full_address_space.h"
#include "loopback_display.h"
#include "player_run_fixture.h"
#include "scoped_environment.h"
#include "virtual_display.h"

namespace {

// Desktop dialog programs that find no display, as the real ones do: a
// complaint on standard error and status 1, what they also return when the
// user cancels. Written into `folder`, which goes first on PATH.
void writeDialogStandIns(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (const char* name : {"zenity", "kdialog"}) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\necho \"(" << name
                        << ":1): Gtk-WARNING **: cannot open display: $DISPLAY\" >&2\nexit 1\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
}

TEST_F(PlayerRunTest, TheExitStatusSaysHowTheRunEnded) {
  enum class Setup {
    game,
    nothing,
    cutMap,
    noDisplay,
    refusingDisplay,
    nothingOnRefusingDisplay,
    silentDisplay,
    silentDisplayZeroPadded,
    silentDisplaySigned,
    nothingOnSilentDisplay,
    nothingOnSilentDisplaySigned,
    unreadableDisplay,
    displayNameNotUtf8,
    missingWaylandSocket,
    hostNotFound,
    nothingOnHostNotFound,
    hostLookupStalls,
    nothingOnHostLookupStalls,
    noThreads
  };
  struct Case {
    const char* what;
    Setup setup;
    int status;
    const char* said;
  } cases[] = {
      {"the game runs its frames", Setup::game, kExitNormal, ""},
      {"no game in the folder", Setup::nothing, kExitStartFailed, "Data/"},
      {"the first map's file is cut short", Setup::cutMap, kExitRunError, "Map001.mps"},
      // The windowing library tries its own drivers: none finds a display.
      {"no display and no headless driver asked for", Setup::noDisplay, kExitStartFailed, "no display is named"},
      // Nothing listens where the display should be, where the Wayland
      // client library would add a complaint of its own about
      // XDG_RUNTIME_DIR.
      {"a display that refuses", Setup::refusingDisplay, kExitStartFailed, "refused the connection"},
      // A box before the window, where the same display refuses.
      {"no game and a display that refuses", Setup::nothingOnRefusingDisplay, kExitStartFailed, "Data/"},
      // A display that takes the connection and never answers, as an X
      // server that hangs: the start gives up on it in a few seconds,
      // whatever count of zeros its number is written with.
      {"a display that does not answer", Setup::silentDisplay, kExitStartFailed, "did not answer"},
      {"a display that does not answer, its number padded with zeros", Setup::silentDisplayZeroPadded,
       kExitStartFailed, "did not answer"},
      // Its number read as the X library reads it, a sign and all: neither
      // the start nor the box that says the game is missing hands the
      // windowing library a name the contact did not ask.
      {"a display that does not answer, reached as :+N", Setup::silentDisplaySigned, kExitStartFailed,
       "did not answer"},
      {"no game and a display that does not answer", Setup::nothingOnSilentDisplay, kExitStartFailed, "Data/"},
      {"no game and a display that does not answer, reached as :+N", Setup::nothingOnSilentDisplaySigned,
       kExitStartFailed, "Data/"},
      // A name of 5,000 bytes that is none, shown cut in its line.
      {"a display name that cannot be read", Setup::unreadableDisplay, kExitStartFailed, "cannot be read"},
      // Bytes that are no UTF-8 are shown as control characters are.
      {"a display name that is no UTF-8", Setup::displayNameNotUtf8, kExitStartFailed,
       "the display name caf?\?:x cannot be read"},
      {"a Wayland display without its socket", Setup::missingWaylandSocket, kExitStartFailed, "was not found"},
      // The host's lookup, made once: neither the windowing library nor
      // the box that says the game is missing looks it up again.
      {"a display whose host is not found", Setup::hostNotFound, kExitStartFailed, "could not be found"},
      {"no game and a display whose host is not found", Setup::nothingOnHostNotFound, kExitStartFailed, "Data/"},
      {"a display whose host's lookup never finishes", Setup::hostLookupStalls, kExitStartFailed,
       "could not be looked up within 4 seconds"},
      {"no game and a display whose host's lookup never finishes", Setup::nothingOnHostLookupStalls,
       kExitStartFailed, "Data/"},
      // As under a limit on threads: "Game.ini" is written all the same,
      // and the sound mixer, which nothing can stand in for, ends the run
      // for want of a thread, said as such.
      {"no thread can be started", Setup::noThreads, kExitThreadLimit, nullptr},
  };
  const std::string unreadableName = [] {
    std::string name;
    for (int i = 0; i < 2500; ++i) name += "\u00e9";
    return name + ":x";
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ScopedEnvironment environment;
    const bool signedNumber = c.setup == Setup::silentDisplaySigned || c.setup == Setup::nothingOnSilentDisplaySigned;
    const bool silent = c.setup == Setup::silentDisplay || c.setup == Setup::silentDisplayZeroPadded ||
                        c.setup == Setup::nothingOnSilentDisplay || signedNumber;
    const bool hostNotFound = c.setup == Setup::hostNotFound || c.setup == Setup::nothingOnHostNotFound;
    const bool lookupStalls = c.setup == Setup::hostLookupStalls || c.setup == Setup::nothingOnHostLookupStalls;
    const bool withoutDisplay = silent || hostNotFound || lookupStalls || c.setup == Setup::noDisplay ||
                                c.setup == Setup::refusingDisplay || c.setup == Setup::nothingOnRefusingDisplay ||
                                c.setup == Setup::unreadableDisplay || c.setup == Setup::displayNameNotUtf8 ||
                                c.setup == Setup::missingWaylandSocket;
    const bool noGame = c.setup == Setup::nothing || c.setup == Setup::nothingOnRefusingDisplay ||
                        c.setup == Setup::nothingOnSilentDisplay || c.setup == Setup::nothingOnSilentDisplaySigned ||
                        c.setup == Setup::nothingOnHostNotFound ||
                        c.setup == Setup::nothingOnHostLookupStalls;
    if (!noGame) writeGame();
    if (c.setup == Setup::cutMap) std::filesystem::resize_file(folder_ + "Data/MapData/Map001.mps", 40);
    std::optional<LoopbackDisplay> silentDisplay;
    if (silent) {
      silentDisplay.emplace(LoopbackDisplay::Manner::silent);
      ASSERT_TRUE(silentDisplay->listening());
    }
    std::optional<ScopedNameLookup> lookup;
    if (hostNotFound) lookup.emplace(ScopedNameLookup::Manner::notFound);
    if (lookupStalls) lookup.emplace(ScopedNameLookup::Manner::stalls);
    if (withoutDisplay) {
      std::string display = ":97";
      if (silent) display = silentDisplay->name();
      if (c.setup == Setup::silentDisplayZeroPadded) display.insert(display.rfind(':') + 1, "0000");
      if (signedNumber) display = ":+" + display.substr(display.rfind(':') + 1);
      if (c.setup == Setup::unreadableDisplay) display = unreadableName;
      if (c.setup == Setup::displayNameNotUtf8) display = "caf\xe9\xff:x";
      if (hostNotFound || lookupStalls) display = "nohost.invalid:81";
      const bool none = c.setup == Setup::noDisplay || c.setup == Setup::missingWaylandSocket;
      environment.set("SDL_VIDEODRIVER", nullptr);
      environment.set("DISPLAY", none ? nullptr : display.c_str());
      environment.set("WAYLAND_DISPLAY", c.setup == Setup::missingWaylandSocket ? "kova-no-such-wayland" : nullptr);
      environment.set("XDG_RUNTIME_DIR", c.setup == Setup::missingWaylandSocket ? folder_.c_str() : nullptr);
      // Whatever this machine has installed, a desktop's dialog programs
      // are there and find no display either.
      const std::string standIns = folder_ + "dialogs";
      writeDialogStandIns(standIns);
      const char* path = std::getenv("PATH");
      environment.set("PATH", (standIns + ":" + (path ? path : "/usr/bin:/bin")).c_str());
    }
    if (c.setup == Setup::noThreads) kitRefuseThreadStarts(nullptr, 1'000'000);
    EXPECT_EQ(run({}, 3), c.status) << messages_;
    kitRefuseThreadStarts(nullptr, 0);
    const std::string said = c.said ? c.said : threadLimitMessage();
    EXPECT_NE(messages_.find(said), std::string::npos) << messages_;
    // A start that cannot show the game says why in one line of its own;
    // no dialog program gets to show, or complain, in its place.
    if (withoutDisplay && !noGame) {
      EXPECT_EQ(std::count(messages_.begin(), messages_.end(), '\n'), 1) << messages_;
    }
    if (withoutDisplay) {
      EXPECT_EQ(messages_.find("cannot open display"), std::string::npos) << messages_;
    }
    // The name in the line is cut, on a character's edge.
    if (c.setup == Setup::unreadableDisplay) {
      EXPECT_LT(messages_.size(), 400u) << messages_;
      EXPECT_NE(messages_.find(unreadableName.substr(0, 100) + "\u2026"), std::string::npos) << messages_;
    }
    // The start gave up on the silent display, which did not have to let
    // go of it; the box that says so did not wait on it again.
    if (silent) {
      EXPECT_EQ(silentDisplay->connectionsTaken(), 1);
      EXPECT_FALSE(silentDisplay->gaveUp()) << messages_;
    }
    // The host was looked up once, and the windowing library, which would
    // look it up again without a bound, was not started on it.
    if (lookup) {
      EXPECT_EQ(lookup->calls(), 1);
      if (!noGame) {
        EXPECT_NE(kitInitFailure().find("the display's host"), std::string::npos) << kitInitFailure();
      }
    }
    if (c.setup == Setup::noThreads) {
      EXPECT_NE(readIni().find("Start=0\r\n"), std::string::npos) << readIni();
    }
  }
}

// In a forked child that is about to start the player: its output goes to
// `path`.
void sendOutputTo(const std::string& path) {
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(out, 1);
  ::dup2(out, 2);
}

// The system fontconfig loses 288 bytes at its first load, which the test
// program excuses for itself; a sanitized player would report them as it
// ends, in lines and a status of their own.
void excuseTheFontLeak() {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  ::setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
}

std::string programBeside();

// In a forked child: the player started in `folder` on the X display
// `name` alone, its output to `output`, ending once its first frame is
// shown.
[[noreturn]] void runPlayerOnXDisplay(const std::string& program, const std::string& folder,
                                      const std::string& output, const std::string& name) {
  sendOutputTo(output);
  excuseTheFontLeak();
  ::unsetenv("SDL_VIDEODRIVER");
  ::setenv("DISPLAY", name.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("KOVA_EXIT_AFTER_FIRST_FRAME", "1", 1);
  if (::chdir(folder.c_str()) == 0) ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  ::_exit(120);
}

// A signal while the start waits on a display that takes the connection and
// never answers ends the player at once, as asked, rather than when the
// start gives up on the display (status 1), or never.
TEST_F(PlayerRunTest, ASignalEndsTheStartWhileTheDisplayDoesNotAnswer) {
  const std::string program = programBeside();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  writeGame();
  LoopbackDisplay display(LoopbackDisplay::Manner::silent, 60);
  ASSERT_TRUE(display.listening());
  const std::string output = folder_ + "output.txt";
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    const int taken = display.connectionsTaken();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) runPlayerOnXDisplay(program, folder_, output, display.name());
    // The start waits on the display once the display took its connection.
    const bool waiting = waitUntil(30, [&] { return display.connectionsTaken() > taken; });
    if (waiting) ::kill(child, signal);
    int status = 0;
    const bool ended = endsWithin(child, waiting ? 20 : 0, status);
    EXPECT_TRUE(waiting) << fileText(output);
    ASSERT_TRUE(ended && waiting) << fileText(output);
    EXPECT_TRUE(exitedWith(status, kExitNormal))
        << fileText(output);
  }
}

// The X library reads the display's key file as it connects, with reads
// that wait, and no bound: a named pipe (or a link to one) held the start
// until a writer came, a device that never ends held it for ever. Such a
// file ends the start with a line of its own that names it, before the
// windowing library starts; one that reads as empty at once (/dev/null, a
// common way to say "no key") starts as no file does.
TEST_F(PlayerRunTest, AKeyFileTheXLibraryWouldWaitOnEndsTheStart) {
  const std::string program = programBeside();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  VirtualDisplay display;
  if (!display.available()) GTEST_SKIP() << display.whyNot();
  writeGame();
  const std::string pipe = folder_ + "authority.pipe";
  const std::string link = folder_ + "authority.link";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_symlink(pipe, link);
  const std::string empty = folder_ + "empty/";
  std::filesystem::create_directories(empty);
  struct Case {
    const char* what;
    std::string file;
    bool game;  // else the box that says the game is missing, which needs the display too
    int status;
    const char* said;  // in the line that ends the start
  } cases[] = {
      {"a named pipe", pipe, true, kExitStartFailed, "(it is a named pipe)"},
      {"a link to a named pipe", link, true, kExitStartFailed, "(it is a named pipe)"},
      {"a device that never ends", "/dev/zero", true, kExitStartFailed, "(it does not end within 1 MB)"},
      {"no game and a named pipe", pipe, false, kExitStartFailed, "Data/"},
      {"a device that ends at once", "/dev/null", true, kExitNormal, nullptr},
  };
  const std::string output = folder_ + "output.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv("XAUTHORITY", c.file.c_str(), 1);
      runPlayerOnXDisplay(program, c.game ? folder_ : empty, output, display.name());
    }
    int status = 0;
    const bool ended = endsWithin(child, 60, status);
    const std::string said = fileText(output);
    EXPECT_TRUE(ended) << said;
    if (!ended) continue;
    EXPECT_TRUE(exitedWith(status, c.status)) << said;
    if (c.said && c.game) {
      EXPECT_NE(said.find("the display's key file " + c.file + " cannot be read to its end at once " + c.said),
                std::string::npos)
          << said;
    } else if (c.said) {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
  }
}

// An error noted as the end of the run gives its status to the orderly
// end that follows it, which has none of its own; a data error counts as
// a failed start before the game's frames begin and as an ended run after.
TEST(ExitStatus, AnEndWithoutStatusTakesTheNotedOne) {
  enum class Noted { nothing, dataError, outOfMemory };
  struct Case {
    const char* what;
    bool running;
    Noted noted;
    int given;
    int status;
  } cases[] = {
      {"nothing noted", true, Noted::nothing, kExitNormal, kExitNormal},
      {"out of memory", true, Noted::outOfMemory, kExitNormal, kExitOutOfMemory},
      {"a data error while the game runs", true, Noted::dataError, kExitNormal, kExitRunError},
      {"a data error before the frames", false, Noted::dataError, kExitNormal, kExitStartFailed},
      {"a status given keeps it", true, Noted::outOfMemory, kExitStartFailed, kExitStartFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetRunEnd();
    if (c.running) noteGameRunning();
    if (c.noted == Noted::dataError) noteRunEndedBy(errorExitStatus());
    if (c.noted == Noted::outOfMemory) noteRunEndedBy(kExitOutOfMemory);
    // A later error does not replace the first.
    noteRunEndedBy(kExitRunError);
    if (c.noted == Noted::nothing) resetRunEnd();
    setProgramEndCatcher(true);
    int status = -1;
    try {
      shutDown(c.given);
    } catch (const ProgramEnded& ended) {
      status = ended.exitCode;
    }
    setProgramEndCatcher(false);
    EXPECT_EQ(status, c.status);
  }
  resetRunEnd();
}

// The real program under an address-space limit, as `ulimit -v` sets one:
// whatever runs out (a thread's stack, the window, a script's texts), the
// program ends by itself with a status of its own, never by an abort, and
// an end for want of memory says so in the error log. Rows from a limit
// where start-up itself runs short up to one where a script fills memory
// with small texts while the game runs, so that memory is still short when
// the run ends.
std::string programBeside() {
  std::error_code ignored;
  return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "Game").string();
}

// An auto-start common event that copies a text of 4 KiB into string
// variable 10, 11, 12, ... for ever.
CommonEvent fillingMemory() {
  using namespace script;
  constexpr int32_t kString = 122;
  constexpr int32_t kCopyIntoIndirect = 1 | 0x10;  // from a string variable, into the one var 1 names
  CommonEvent event;
  event.name = "Filling";
  event.startCondition = 0x21;  // starts by itself while variable 0 = 0
  event.conditionCode = 2'000'000;
  event.conditionValue = 0;
  event.commands = {makeCommand(kString, {text(1), 0, 0}, 0, {std::string(4096, 'x')}),
                    makeCommand(kVariable, {var(1), text(10), 0, ops(0, 0, 0x4)}),  // a literal
                    makeCommand(kLoop),
                    makeCommand(kString, {var(1), kCopyIntoIndirect, text(1)}, 1),
                    makeCommand(kVariable, {var(1), 1, 0, ops(1, 0)}, 1),
                    makeCommand(kLoopEnd),
                    makeCommand(kEndOfListCode)};
  return event;
}

// How a player started under an address-space limit ended. Headless a
// report does not wait; should one wait all the same, or on a window, a
// close request answers it once it is in the error log, as the player
// closing the window would.
struct LimitedEnd {
  bool ended = false;
  int status = 0;
  std::string said;    // its output
  std::string logged;  // its error log
  bool memorySaid = false;  // the out-of-memory line, in either
};
LimitedEnd awaitLimitedRun(pid_t child, const std::string& folder, const std::string& output) {
  const std::string errorLog = folder + "Game_ErrorLog.txt";
  LimitedEnd end;
  bool closed = false;
  end.ended = endsWithin(child, 60, end.status, [&] {
    std::error_code ignored;
    if (!closed && std::filesystem::file_size(errorLog, ignored) > 0 && !ignored) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      closed = ::kill(child, SIGTERM) == 0;
    }
  });
  end.said = fileText(output);
  end.logged = fileText(errorLog);
  // The report, or before the game folder is known the message alone.
  const std::string memory = outOfMemoryMessage();
  end.memorySaid = end.logged.find(memory) != std::string::npos || end.said.find(memory) != std::string::npos;
  return end;
}

TEST_F(PlayerRunTest, UnderAnAddressSpaceLimitTheProgramEndsWithItsOwnStatus) {
  if (kKitAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  const std::string program = programBeside();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  // What each row must give: with room for start-up, status 0 (a font the
  // limit leaves no room for is still reported now and then, and answered);
  // where start-up runs short, 3 with the out-of-memory report when
  // memory ran out on the way, else 0 (whatever else failed was reported,
  // and the close that answered the report ends the run as asked); where a
  // script fills memory, 3 and the report.
  enum class Ends { normally, asMemorySays, outOfMemory };
  struct Case {
    const char* what;
    rlim_t megabytes;
    bool filling;  // the script fills memory; otherwise one frame runs
    Ends ends;
  } cases[] = {
      {"start-up runs short", 250, false, Ends::asMemorySays},
      {"start-up runs short", 300, false, Ends::asMemorySays},
      {"start-up runs short", 350, false, Ends::asMemorySays},
      {"start-up runs short", 400, false, Ends::asMemorySays},
      {"start-up has room", 500, false, Ends::normally},
      {"a script fills memory", 450, true, Ends::outOfMemory},
      {"a script fills memory", 600, true, Ends::outOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what << " under " << c.megabytes << " MB");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    writeGame();
    if (c.filling) writeCommonEvents({fillingMemory()});
    const std::string output = folder_ + "output.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sendOutputTo(output);
      if (c.filling) ::unsetenv("KOVA_EXIT_AFTER_FIRST_FRAME");
      else ::setenv("KOVA_EXIT_AFTER_FIRST_FRAME", "1", 1);
      const rlimit space{c.megabytes << 20, c.megabytes << 20};
      ::setrlimit(RLIMIT_AS, &space);
      if (::chdir(folder_.c_str()) == 0) ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto [ended, status, said, logged, memorySaid] = awaitLimitedRun(child, folder_, output);
    ASSERT_TRUE(ended) << said;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << said;
    const int code = WEXITSTATUS(status);
    switch (c.ends) {
      case Ends::normally:
        EXPECT_EQ(code, kExitNormal) << said << logged;
        break;
      case Ends::asMemorySays:
        EXPECT_EQ(code, memorySaid ? kExitOutOfMemory : kExitNormal) << said << logged;
        break;
      case Ends::outOfMemory:
        EXPECT_EQ(code, kExitOutOfMemory) << said << logged;
        EXPECT_TRUE(memorySaid) << said << logged;
        break;
    }
  }
}

// The same with a window, on a virtual display: the windowing library, the
// X library and the graphics driver load and start under the limit too.
// Before, a graphics driver that could not load had the display refuse its
// requests, and the X library ended the process with its own complaint and
// status 1; with a little more room the driver crashed. Every row now ends
// by itself with a status of its own: 3 with the out-of-memory line where
// memory ran out on the way, else 0 (a report the limit caused is answered
// by a close, as the player closing the window would).
TEST_F(PlayerRunTest, UnderAnAddressSpaceLimitAWindowedStartEndsWithItsOwnStatus) {
  if (kKitAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  const std::string program = programBeside();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  VirtualDisplay display;
  if (!display.available()) GTEST_SKIP() << display.whyNot();
  // From a limit where the windowing library's own load runs short, over
  // those where the graphics driver's did, up to room for a whole start.
  for (const rlim_t megabytes : {60, 250, 400, 1200}) {
    SCOPED_TRACE(::testing::Message() << "a window under " << megabytes << " MB");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    writeGame();
    const std::string output = folder_ + "output.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sendOutputTo(output);
      ::unsetenv("SDL_VIDEODRIVER");
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::setenv("DISPLAY", display.name().c_str(), 1);
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("KOVA_EXIT_AFTER_FIRST_FRAME", "1", 1);
      const rlimit space{megabytes << 20, megabytes << 20};
      ::setrlimit(RLIMIT_AS, &space);
      if (::chdir(folder_.c_str()) == 0) ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto [ended, status, said, logged, memorySaid] = awaitLimitedRun(child, folder_, output);
    ASSERT_TRUE(ended) << said << logged;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << said << logged;
    EXPECT_EQ(WEXITSTATUS(status), memorySaid ? kExitOutOfMemory : kExitNormal) << said << logged;
    EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
  }
}

// The ordered end after memory ran out, with no memory left at all (what
// the game holds fills it to the limit): the windows the map scene
// destroys release their skins without allocating, and the shutdown ends
// with the out-of-memory status rather than letting a failure escape.
// Run in a fresh process whose address space is filled to its limit first.
TEST(ExitStatus, TheEndAfterMemoryRanOutHoldsWithNoMemoryLeft) {
  if (kKitAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  if (inFreshProcess()) {
    auto window = std::make_unique<ChoiceWindow>();
    window->windowCells = {-1, 900'001, 900'002, 900'001, 900'003, 900'004, 900'005, 900'006, 900'007, 900'008};
    window->cursorCells = {-1, 900'002, 900'010, 900'011, 900'012, 900'013, 900'014, 900'015, 900'016, 900'017};
    fillAddressSpace();
    window.reset();
    noteRunEndedBy(kExitOutOfMemory);
    setProgramEndCatcher(true);
    int status = -1;
    try {
      shutDown(kExitNormal);
    } catch (const ProgramEnded& ended) {
      status = ended.exitCode;
    } catch (...) {
      status = -2;
    }
    // No destructors or exit handlers: memory is full.
    ::_exit(status == kExitOutOfMemory ? 0 : 20 + status);
  }
  const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "end_after_memory.txt");
  EXPECT_FALSE(end.hung) << end.output;
  EXPECT_TRUE(exitedWith(end.status, 0))
      << end.output;
}

// The player started in `folder` with the windowing library found first in
// `libraries` and the dialog programs' stand-ins first on the path, headless
// (a driver) or on `display`; its output, and whether it ended in time.
struct StartWithLibrary {
  const char* what;
  const char* driver;
  const char* display;
};
const StartWithLibrary kStartsWithLibrary[] = {
    {"headless", "dummy", nullptr},
    {"a display that refuses", nullptr, ":97"},
};
bool runWithWindowingLibraryFrom(const std::string& program, const std::string& folder, const std::string& libraries,
                                 const StartWithLibrary& start, int& status, std::string& text) {
  const std::string output = folder + "output.txt";
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    sendOutputTo(output);
    ::setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
    excuseTheFontLeak();
    const std::string path = folder + "dialogs:" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    ::setenv("PATH", path.c_str(), 1);
    ::setenv("KOVA_EXIT_AFTER_FIRST_FRAME", "1", 1);
    if (start.driver) ::setenv("SDL_VIDEODRIVER", start.driver, 1);
    else ::unsetenv("SDL_VIDEODRIVER");
    if (start.display) ::setenv("DISPLAY", start.display, 1);
    else ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    if (::chdir(folder.c_str()) == 0) ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(120);
  }
  const bool ended = endsWithin(child, 60, status);
  text = fileText(output);
  return ended;
}

// Without its windowing library the player can show nothing, neither its
// window nor a box: it says so in one line and ends as a start that
// failed, whether or not it was asked to run headless.
TEST_F(PlayerRunTest, WithoutItsWindowingLibraryTheStartFailsInOneLine) {
  const std::string program = programBeside();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  writeGame();
  // A file of the library's name that is no library, found before the
  // system's own.
  const std::string libraries = folder_ + "libraries";
  std::filesystem::create_directories(libraries);
  std::ofstream(libraries + "/" + kKitSdlFileName) << "not a library\n";
  writeDialogStandIns(folder_ + "dialogs");
  for (const StartWithLibrary& c : kStartsWithLibrary) {
    SCOPED_TRACE(c.what);
    int status = 0;
    std::string text;
    ASSERT_TRUE(runWithWindowingLibraryFrom(program, folder_, libraries, c, status, text)) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), kExitStartFailed) << text;
    EXPECT_NE(text.find(kKitSdlFileName), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
}

// A windowing library the address space has no room for (the program
// loader fails to map one of its parts, as under an address-space limit) is
// memory that ran out, not a library that is missing: the start ends with
// the out-of-memory status, its line and its log, and leaves "Game.ini" as
// a start that ended in order does.
TEST_F(PlayerRunTest, AWindowingLibraryWithoutRoomEndsTheStartAsMemoryRanOut) {
  const std::string program = programBeside();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  const std::filesystem::path unmappable = std::filesystem::path(program).parent_path() / "libkova_unmappable_library.so";
  ASSERT_TRUE(std::filesystem::exists(unmappable)) << unmappable;
  for (const StartWithLibrary& c : kStartsWithLibrary) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    writeGame();
    const std::string libraries = folder_ + "libraries";
    std::filesystem::create_directories(libraries);
    std::filesystem::copy_file(unmappable, libraries + "/" + kKitSdlFileName);
    writeDialogStandIns(folder_ + "dialogs");
    int status = 0;
    std::string text;
    ASSERT_TRUE(runWithWindowingLibraryFrom(program, folder_, libraries, c, status, text)) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), kExitOutOfMemory) << text;
    EXPECT_NE(text.find(outOfMemoryMessage()), std::string::npos) << text;
    const std::string log = fileText(folder_ + "Game_ErrorLog.txt");
    EXPECT_NE(log.find(outOfMemoryMessage()), std::string::npos) << text;
    // The loader's own words say which library found no room.
    EXPECT_NE(log.find("failed to map segment"), std::string::npos) << log;
    EXPECT_NE(readIni().find("Start=0\r\n"), std::string::npos) << readIni();
  }
}

}  // namespace
