#include "platform/sdl_library.h"

#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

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
