// While the window is made, an error the display reports is kept by the
// guard rather than ending the process through the X library's handler; the
// handler the program had before is back once the guard ends. On a real
// (virtual) display, with the X library loaded as the windowing library
// loads it.
#include "platform/display_error_guard.h"

#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fresh_process.h"
#include "virtual_display.h"

namespace {

struct XDisplay;
using ErrorHandler = int (*)(XDisplay*, void*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using OpenDisplay = XDisplay* (*)(const char*);
using CloseDisplay = int (*)(XDisplay*);
using MapWindow = int (*)(XDisplay*, unsigned long);
using Sync = int (*)(XDisplay*, int);

int errorsSeenBefore = 0;
int countError(XDisplay*, void*) {
  ++errorsSeenBefore;
  return 0;
}

TEST(DisplayErrorGuard, TheDisplaysRefusalsAreKeptWhileItGuards) {
  errorsSeenBefore = 0;
  VirtualDisplay display;
  if (!display.available()) GTEST_SKIP() << display.whyNot();
  void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) GTEST_SKIP() << "the X library is not installed";
  const auto setHandler = reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
  const auto open = reinterpret_cast<OpenDisplay>(::dlsym(library, "XOpenDisplay"));
  const auto close = reinterpret_cast<CloseDisplay>(::dlsym(library, "XCloseDisplay"));
  const auto map = reinterpret_cast<MapWindow>(::dlsym(library, "XMapWindow"));
  const auto sync = reinterpret_cast<Sync>(::dlsym(library, "XSync"));
  ASSERT_TRUE(setHandler && open && close && map && sync);
  XDisplay* connection = open(display.name().c_str());
  ASSERT_NE(connection, nullptr) << display.name();
  // The program's own handler, standing in for the X library's, which
  // would end this process.
  const ErrorHandler original = setHandler(countError);
  // A window that does not exist: the display answers with an error.
  constexpr unsigned long kNoWindow = 0x1;
  {
    KitDisplayErrorGuard guard;
    EXPECT_TRUE(guard.guarding());
    map(connection, kNoWindow);
    map(connection, kNoWindow);
    sync(connection, 0);
    guard.end(connection);
    EXPECT_EQ(guard.errors(), 2);
    EXPECT_FALSE(guard.displayRanOutOfMemory());
    // BadWindow (3) for MapWindow (8).
    EXPECT_EQ(guard.firstError(), "error 3 for request 8.0");
  }
  EXPECT_EQ(errorsSeenBefore, 0);
  map(connection, kNoWindow);
  sync(connection, 0);
  EXPECT_EQ(errorsSeenBefore, 1);
  setHandler(original);
  close(connection);
}

constexpr const char* kGuardedDisplayVariable = "KOVA_GUARDED_DISPLAY";

// Stands in for the windowing library's handler: set over the one it finds
// as its video part starts, which it passes errors on to and puts back as
// it closes the display.
ErrorHandler foundByTheLibrary = nullptr;
int theLibrarysHandler(XDisplay* display, void* error) {
  return foundByTheLibrary ? foundByTheLibrary(display, error) : 0;
}

// A refusal of a request sent under the guard, and not yet read when it
// ends, is still the guard's: its end reads the display's answers before it
// puts the handlers back; where the window could not be made, the
// windowing library puts back the handler it found and closes the display
// before the guard ends, and the handler placed beneath the library's keeps
// what the close reads. Read otherwise, the refusal would meet the X
// library's own handler, which ends the process. Run in a fresh process,
// where that handler is the one put back.
TEST(DisplayErrorGuard, ARefusalNotYetReadWhenItEndsIsStillKept) {
  if (inFreshProcess()) {
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) ::_exit(10);
    const auto setHandler = reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
    const auto open = reinterpret_cast<OpenDisplay>(::dlsym(library, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay>(::dlsym(library, "XCloseDisplay"));
    const auto map = reinterpret_cast<MapWindow>(::dlsym(library, "XMapWindow"));
    const auto sync = reinterpret_cast<Sync>(::dlsym(library, "XSync"));
    if (!setHandler || !open || !close || !map || !sync) ::_exit(11);
    XDisplay* connection = open(std::getenv(kGuardedDisplayVariable));
    if (connection == nullptr) ::_exit(12);
    int errors = -1;
    {
      KitDisplayErrorGuard guard;
      if (!guard.guarding()) ::_exit(13);
      // Queued, not even sent yet: nothing of its answer has been read.
      map(connection, 0x1);
      guard.end(connection);
      errors = guard.errors();
    }
    std::printf("with the window the guard kept %d refusals\n", errors);
    std::fflush(stdout);
    // Whatever is left to read meets the X library's own handler.
    sync(connection, 0);
    if (errors != 1) ::_exit(14);
    // From here the X library's own handler is stood in for, to see what
    // comes to it after the guard.
    setHandler(countError);
    kitPlaceDisplayErrorHandler();
    XDisplay* closed = open(std::getenv(kGuardedDisplayVariable));
    if (closed == nullptr) ::_exit(15);
    foundByTheLibrary = setHandler(theLibrarysHandler);
    {
      KitDisplayErrorGuard guard;
      map(closed, 0x1);
      setHandler(foundByTheLibrary);
      close(closed);
      guard.end(nullptr);
      errors = guard.errors();
    }
    std::printf("without it the guard kept %d refusals\n", errors);
    std::fflush(stdout);
    // A refusal after the guard is passed on to the handler found.
    map(connection, 0x1);
    sync(connection, 0);
    ::_exit(errors == 1 && errorsSeenBefore == 1 ? 0 : 16);
  }
  VirtualDisplay display;
  if (!display.available()) GTEST_SKIP() << display.whyNot();
  if (::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL) == nullptr) GTEST_SKIP() << "the X library is not installed";
  ::setenv(kGuardedDisplayVariable, display.name().c_str(), 1);
  const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "guard_refusal_after.txt");
  ::unsetenv(kGuardedDisplayVariable);
  EXPECT_FALSE(end.hung) << end.output;
  EXPECT_TRUE(exitedWith(end.status, 0)) << end.output;
  EXPECT_NE(end.output.find("with the window the guard kept 1 refusals"), std::string::npos) << end.output;
  EXPECT_NE(end.output.find("without it the guard kept 1 refusals"), std::string::npos) << end.output;
}

}  // namespace
