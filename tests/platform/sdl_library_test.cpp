#include "platform/sdl_library.h"

#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/theora_library.h"

namespace {

// The libraries the program loader opens for this program before main: the
// NEEDED entries of its own dynamic section.
std::vector<std::string> librariesLoadedAtStart() {
  std::vector<std::string> names;
  const char* strings = nullptr;
  for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_STRTAB) strings = reinterpret_cast<const char*>(d->d_un.d_ptr);
  if (strings == nullptr) return names;
  for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_NEEDED) names.emplace_back(strings + d->d_un.d_val);
  return names;
}

}  // namespace

// The test program links the player's code as the player does: were the
// windowing library listed here, every start of the player, game or not,
// would load and start it and the fifty libraries it brings.
TEST(SdlLibrary, TheWindowingLibraryIsNotLoadedWithTheProgram) {
  const std::vector<std::string> loaded = librariesLoadedAtStart();
  ASSERT_FALSE(loaded.empty());
  for (const std::string& name : loaded) EXPECT_EQ(name.find("SDL"), std::string::npos) << name;
}

TEST(SdlLibrary, ALoadBegunAsideServesCallsFromEveryThread) {
  kitStartSdlLoadAside();
  std::vector<std::string> names(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < names.size(); ++i)
    threads.emplace_back([&names, i] { names[i] = SDL_GetScancodeName(SDL_SCANCODE_A); });
  for (std::thread& t : threads) t.join();
  for (const std::string& name : names) EXPECT_EQ(name, "A");
  EXPECT_TRUE(kitSdlLoaded());
  std::string error;
  EXPECT_TRUE(kitLoadSdl(error)) << error;
  kitStartSdlLoadAside();  // loaded already: nothing to do
  EXPECT_TRUE(kitSdlLoaded());
}

// The work handed on with the load runs once, after it, whichever thread
// takes it up; waiting for it again, or with none begun, returns at once.
TEST(SdlLibrary, WorkHandedOnWithTheLoadRunsOnceAfterIt) {
  static std::atomic<int> runs{0};
  static std::atomic<bool> loadedWhenRun{false};
  runs = 0;
  for (int start = 0; start < 2; ++start) {
    kitStartSdlLoadAside([] {
      loadedWhenRun = kitSdlLoaded();
      ++runs;
    });
    kitFinishSdlAside();
    EXPECT_EQ(runs.load(), start + 1);
    kitFinishSdlAside();
    kitEndSdlAside();
    EXPECT_EQ(runs.load(), start + 1);
  }
  EXPECT_TRUE(loadedWhenRun.load());
}

// Ended before any thread took it up, the work is dropped; taken up, it
// is waited for. Either way it is not running once the end returns.
TEST(SdlLibrary, EndingTheWorkAsideLeavesNoneRunning) {
  static std::atomic<int> running{0};
  static std::atomic<int> runs{0};
  for (int round = 0; round < 20; ++round) {
    kitStartSdlLoadAside([] {
      ++running;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      ++runs;
      --running;
    });
    kitEndSdlAside();
    EXPECT_EQ(running.load(), 0) << round;
  }
  const int ran = runs.load();
  kitFinishSdlAside();  // nothing left queued
  EXPECT_EQ(runs.load(), ran);
}

TEST(SdlLibrary, TheMovieDecoderLoadsWithEveryFunctionTheMoviesCall) {
  std::string error;
  const KitTheoraLibrary* theora = kitTheoraLibrary(error);
  ASSERT_NE(theora, nullptr) << error;
  EXPECT_EQ(kitTheoraLibrary(error), theora);
  th_info info;
  theora->th_info_init(&info);
  EXPECT_EQ(info.pixel_fmt, TH_PF_420);
  theora->th_info_clear(&info);
}
