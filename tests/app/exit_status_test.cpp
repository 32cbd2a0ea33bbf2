// The player's exit status says how its run ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/shutdown.h"
#include "core/exit_status.h"
#include "player_run_fixture.h"

namespace {

// Sets or removes environment variables for one scope.
class ScopedEnvironment {
 public:
  void set(const char* name, const char* value) {
    remember(name);
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  void remember(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PlayerRunTest, TheExitStatusSaysHowTheRunEnded) {
  enum class Setup { game, nothing, cutMap, noDisplay, silentDisplay };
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
      {"no display and no headless driver asked for", Setup::noDisplay, kExitStartFailed, "display"},
      // A display that does not answer, where the Wayland client library
      // would add a complaint of its own about XDG_RUNTIME_DIR.
      {"a display that does not answer", Setup::silentDisplay, kExitStartFailed, "display"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ScopedEnvironment environment;
    if (c.setup != Setup::nothing) writeGame();
    if (c.setup == Setup::cutMap) std::filesystem::resize_file(folder_ + "Data/MapData/Map001.mps", 40);
    if (c.setup == Setup::noDisplay || c.setup == Setup::silentDisplay) {
      environment.set("SDL_VIDEODRIVER", nullptr);
      environment.set("DISPLAY", c.setup == Setup::silentDisplay ? ":97" : nullptr);
      environment.set("WAYLAND_DISPLAY", nullptr);
      environment.set("XDG_RUNTIME_DIR", nullptr);
    }
    EXPECT_EQ(run({}, 3), c.status) << messages_;
    EXPECT_NE(messages_.find(c.said), std::string::npos) << messages_;
    // A start that cannot show the game says why in one line of its own.
    if (c.setup == Setup::noDisplay || c.setup == Setup::silentDisplay) {
      EXPECT_EQ(std::count(messages_.begin(), messages_.end(), '\n'), 1) << messages_;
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

}  // namespace
