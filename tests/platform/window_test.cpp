#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/end_signals.h"
#include "platform/sdl_library.h"
#include "platform/sound_device.h"
#include "platform/system.h"
#include "fresh_process.h"

// The window runs headless in tests (SDL_VIDEODRIVER=dummy).
class HeadlessWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    kitSetScreenMode(320, 240, 32, 60);
    kitSetWindowScale(1.0, -1.0);
    ASSERT_EQ(kitInit(), 0);
  }
  void TearDown() override { kitEnd(); }
};

TEST_F(HeadlessWindow, RunsUntilACloseRequest) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kitProcessMessages(), 0);
  EXPECT_EQ(kitIsCloseRequested(0), 0);
  kitRequestClose();
  EXPECT_EQ(kitProcessMessages(), -1);
  EXPECT_EQ(kitIsCloseRequested(0), 1);
  EXPECT_EQ(kitIsClosingWindow(), 1);
}

TEST_F(HeadlessWindow, SigtermBecomesACloseRequest) {
  EXPECT_EQ(kitProcessMessages(), 0);
  std::raise(SIGTERM);
  EXPECT_EQ(kitProcessMessages(), -1);
  EXPECT_EQ(kitIsCloseRequested(1), 1);
}

// A first signal asks for a close and leaves the ending to the program; a
// second one ends it at once, whatever holds it meanwhile. Run in a fresh
// process, which the second signal ends.
TEST(SignalEnd, ASecondSignalEndsTheProcessAtOnce) {
  if (inFreshProcess()) {
    kitInstallSignalHandlers();
    std::raise(SIGTERM);
    if (kitCloseAsked(0) != 1) ::_exit(3);
    std::printf("the first signal asked for a close\n");
    std::fflush(stdout);
    std::raise(SIGINT);
    ::_exit(5);
  }
  const FreshProcessEnd end = runInFreshProcess(::testing::TempDir() + "second_signal.txt");
  EXPECT_FALSE(end.hung) << end.output;
  EXPECT_TRUE(exitedWith(end.status, kKitSignalExitStatus))
      << end.output;
  EXPECT_NE(end.output.find("the first signal asked for a close"), std::string::npos) << end.output;
}

TEST_F(HeadlessWindow, PresentingCountsFramesWithoutADisplay) {
  std::vector<uint32_t> pixels(320 * 240, 0xFF336699u);
  int64_t before = kitPresentedFrameCount();
  kitPresentFrame(pixels.data(), 320, 240, 320, false);
  kitPresentFrame(pixels.data(), 320, 240, 320, true);
  EXPECT_EQ(kitPresentedFrameCount() - before, 2);
  EXPECT_NE(kitGetMainWindow(), 0u);
}

TEST_F(HeadlessWindow, ScaleSetsTheWindowSize) {
  kitSetWindowScale(2.0, -1.0);
  int w = 0, h = 0;
  kitGetWindowPixelSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_DOUBLE_EQ(kitGetWindowScale(), 2.0);
}

TEST_F(HeadlessWindow, MaximiseAndRestoreAreReportedAtOnce) {
  EXPECT_EQ(kitIsWindowMaximised(), 0);
  EXPECT_EQ(kitMaximiseWindow(), 0);
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  EXPECT_EQ(kitProcessMessages(), 0);
  EXPECT_EQ(kitIsWindowMaximised(), 1);
  EXPECT_EQ(kitRestoreWindow(), 0);
  EXPECT_EQ(kitIsWindowMaximised(), 0);
  EXPECT_EQ(kitRestoreWindow(), 0) << "restoring a normal window is no fault";
}

TEST_F(HeadlessWindow, TheUsableDesktopHasASize) {
  int w = 0, h = 0;
  EXPECT_EQ(kitGetUsableDesktopSize(&w, &h), 0);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_EQ(kitGetUsableDesktopSize(nullptr, nullptr), 0);
}

TEST(WindowSettings, MaximiseRestoreAndDesktopNeedAWindow) {
  int w = 7, h = 7;
  EXPECT_EQ(kitMaximiseWindow(), -1);
  EXPECT_EQ(kitIsWindowMaximised(), 0);
  EXPECT_EQ(kitRestoreWindow(), -1);
  EXPECT_EQ(kitGetUsableDesktopSize(&w, &h), -1);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 7);
}

TEST(WindowSettings, BadValuesAreRefused) {
  EXPECT_EQ(kitSetScreenMode(0, 480, 32, 60), -1);
  EXPECT_EQ(kitSetScreenMode(640, -1, 32, 60), -1);
  EXPECT_EQ(kitSetWindowScale(0.0, -1.0), -1);
  EXPECT_EQ(kitSelectDisplay(-2), -1);
}

TEST(WindowSettings, DisplayUnderTheMouseIsTheOneHoldingThePointOrTheNearest) {
  // Two side by side, a third below the second.
  const KitDisplayBounds displays[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {1920, 1024, 1280, 720}};
  struct Case {
    int x, y, expected;
  } const cases[] = {
      {0, 0, 0},        {1919, 1079, 0},    {1920, 0, 1},      {3199, 1023, 1}, {2000, 1024, 2},
      {-50, 500, 0},    {5000, 100, 1},     {2500, 5000, 2},   {1900, 1085, 0}, {1900, 1100, 2}, {1950, 1090, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(kitDisplayNearestPoint(c.x, c.y, displays, 3), c.expected);
  }
  EXPECT_EQ(kitDisplayNearestPoint(10, 10, nullptr, 0), 0);
}

TEST(WindowSettings, MinusOneOpensOnTheDisplayUnderTheMouse) {
  ASSERT_EQ(kitSelectDisplay(-1), 0);
  kitSetScreenMode(320, 240, 32, 60);
  ASSERT_EQ(kitInit(), 0);
  // Headless there is one display, and the cursor is on it.
  EXPECT_EQ(kitGetWindowDisplay(), 0);
  kitEnd();
  kitSelectDisplay(0);
}

TEST_F(HeadlessWindow, WaitingPumpsTheWindowsEvents) {
  KitManualClock clock(1'000'000);
  KitScopedClock scoped(clock);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  kitWaitMs(16);
  // The close request was seen during the wait, and the wait ended there.
  EXPECT_EQ(kitIsCloseRequested(0), 1);
  EXPECT_EQ(kitIsClosingWindow(), 1);
  EXPECT_LT(kitGetUs() - 1'000'000, 16'000);
}

// Long work on the main thread looks for a close between its steps; every
// other event stays queued for the frame's pump, in its order.
TEST_F(HeadlessWindow, LookingForACloseTakesNoEventOut) {
  SDL_Window* window = reinterpret_cast<SDL_Window*>(kitGetMainWindow());
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    SDL_Event event;
    int closeAsked;
  };
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_Event closeWindow{};
  closeWindow.type = SDL_WINDOWEVENT;
  closeWindow.window.event = SDL_WINDOWEVENT_CLOSE;
  closeWindow.window.windowID = SDL_GetWindowID(window);
  SDL_Event otherWindowClosed = closeWindow;
  otherWindowClosed.window.windowID = SDL_GetWindowID(window) + 100;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  for (const Case& c : {Case{"a key", key, 0}, Case{"another window closed", otherWindowClosed, 0},
                        Case{"the window closed", closeWindow, 1}, Case{"quit", quit, 1}}) {
    SDL_Event event = c.event;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << c.name;
    EXPECT_EQ(kitCloseAsked(1), c.closeAsked) << c.name;
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, c.event.type, c.event.type), 1) << c.name;
    // The frame's pump takes it.
    EXPECT_EQ(kitProcessMessages(), c.closeAsked ? -1 : 0) << c.name;
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, c.event.type, c.event.type), 0) << c.name;
    if (c.closeAsked) {
      kitEnd();
      ASSERT_EQ(kitInit(), 0);
    }
  }
}

// A close of the game's window is seen however many events came before it,
// and even when the queue, which nothing empties while a script runs, was
// too full to take it.
TEST_F(HeadlessWindow, ACloseIsSeenBehindAnyNumberOfEvents) {
  for (const int before : {300, 70'000}) {
    SCOPED_TRACE(before);
    SDL_Window* window = reinterpret_cast<SDL_Window*>(kitGetMainWindow());
    ASSERT_NE(window, nullptr);
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    moved.window.windowID = SDL_GetWindowID(window);
    for (int i = 0; i < before; ++i) {
      SDL_Event event = moved;
      SDL_PushEvent(&event);
    }
    SDL_Event close = moved;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    EXPECT_EQ(kitCloseAsked(1), 1);
    EXPECT_EQ(kitProcessMessages(), -1);
    kitEnd();
    ASSERT_EQ(kitInit(), 0);
  }
}

TEST_F(HeadlessWindow, WaitingOnAnotherThreadOnlySleeps) {
  KitManualClock clock(1'000'000);
  KitScopedClock scoped(clock);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  std::thread worker([] { kitWaitMs(16); });
  worker.join();
  EXPECT_EQ(kitIsCloseRequested(0), 0);
  EXPECT_EQ(kitProcessMessages(), -1);
}

TEST(SystemServices, LanguageFromLocale) {
  EXPECT_EQ(kitLanguageNameFromLocale("ja_JP.UTF-8"), "Japanese");
  EXPECT_EQ(kitLanguageNameFromLocale("en_US.UTF-8"), "English");
  EXPECT_EQ(kitLanguageNameFromLocale("C"), "English");
  EXPECT_EQ(kitLanguageNameFromLocale(""), "English");
}

TEST(SystemServices, MemoryAndDiskFigures) {
  KitMemoryStatus m = kitGetMemoryStatus();
  EXPECT_GT(m.totalPhysical, 0u);
  EXPECT_LE(m.availablePhysical, m.totalPhysical);
  EXPECT_GE(kitGetFreeDiskBytes("/"), 0);
  EXPECT_EQ(kitGetFreeDiskBytes("/no/such/folder/here"), -1);
}

TEST(SystemServices, TheWorkingSetGrowsWithMemoryInUse) {
  const uint64_t before = kitGetProcessWorkingSet();
  EXPECT_GT(before, 0u);
  constexpr size_t kBlock = 64u << 20;
  std::vector<char> block(kBlock, 1);  // every page written, so resident
  const uint64_t during = kitGetProcessWorkingSet();
  EXPECT_GE(during, before + kBlock / 2) << static_cast<int>(block[kBlock - 1]);
}

TEST(SystemServices, IdleCoresAreNeverMoreThanTheCores) {
  EXPECT_LE(kitIdleCores(), std::max(1u, std::thread::hardware_concurrency()));
}

TEST_F(HeadlessWindow, CursorClipTakesADesktopRectangleAndIsReleased) {
  int x = 0, y = 0;
  kitGetWindowPosition(&x, &y);
  const int32_t inside[4] = {x, y, x + 320, y + 240};
  EXPECT_EQ(kitClipCursor(inside), 0);
  const int32_t empty[4] = {x, y, x, y + 10};
  EXPECT_EQ(kitClipCursor(empty), -1);
  EXPECT_EQ(kitClipCursor(nullptr), 0);
}

TEST(WindowSettings, CursorClipNeedsAWindow) {
  const int32_t rect[4] = {0, 0, 10, 10};
  EXPECT_EQ(kitClipCursor(rect), -1);
}

// The pads' support starts beside the game's loading when that was asked
// for, and in kitInit itself otherwise, as after a restart of the kit.
TEST(WindowStart, PadsAreUpWhetherStartedAsideOrByKitInit) {
  kitSetScreenMode(320, 240, 32, 60);
  kitSetWindowScale(1.0, -1.0);
  for (const bool aside : {true, false, true}) {
    if (aside) kitStartInitAside();
    ASSERT_EQ(kitInit(), 0) << aside;
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << aside;
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << aside;
    EXPECT_EQ(kitProcessMessages(), 0) << aside;
    kitEnd();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << aside;
  }
}

// The sound part may start aside too, but the sound device alone then
// holds it: closing the device ends it, as it does when kitInit started it.
TEST(WindowStart, TheSoundDeviceAloneHoldsTheSoundPart) {
  kitSetScreenMode(320, 240, 32, 60);
  kitSetWindowScale(1.0, -1.0);
  for (const bool aside : {true, false}) {
    if (aside) kitStartInitAside();
    ASSERT_EQ(kitInit(), 0) << aside;
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << aside;
    kitCloseSoundDevice();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << aside;
    kitOpenSoundDevice();
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << aside;
    kitEnd();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << aside;
  }
}

// Once the kit is up there is nothing left to begin aside.
TEST_F(HeadlessWindow, StartingAsideAfterKitInitDoesNothing) {
  kitStartInitAside();
  kitFinishSdlAside();
  EXPECT_EQ(kitProcessMessages(), 0);
  EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

// Only a headless driver that nobody named counts as finding no display;
// every real driver, and a headless one that was asked for, is a start.
TEST(WindowStart, OnlyAnUnaskedHeadlessDriverMeansNoDisplay) {
  struct Case {
    const char* started;
    const char* asked;
    bool noDisplay;
  } const cases[] = {
      {"x11", nullptr, false},         {"wayland", nullptr, false},     {"KMSDRM", nullptr, false},
      {"offscreen", nullptr, true},    {"dummy", nullptr, true},        {"dummy", "dummy", false},
      {"offscreen", "x11", true},      {"offscreen", "x11,offscreen", false},
      {"dummy", "dummyish", true},     {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.started ? c.started : "(none)") + " asked " + (c.asked ? c.asked : "(nothing)"));
    EXPECT_EQ(kitHeadlessFallback(c.started, c.asked), c.noDisplay);
  }
}
