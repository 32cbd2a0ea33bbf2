// Start-up of the demo game up to its first frame, and the cost of one idle
// frame (frame body with drawing, and the presentation of the frame).
// Time runs on a manual clock, so the fixed waits of start-up (the window's
// settling time, about 0.18 s, and shutdown's 0.1 s) are not counted: what
// is measured is the work.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/frame_body.h"
#include "app/run_game.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/subsystem_links.h"
#include "app/title_pass.h"
#include "builder/database_writer.h"
#include "builder/demo_game.h"
#include "core/error_report.h"
#include "core/screen_geometry.h"
#include "memcpy_reference.h"
#include "platform/blend.h"
#include "platform/clock.h"
#include "platform/draw_state.h"
#include "world/map_scene.h"

namespace {

// Removed when the benchmark program ends.
struct DemoFolder {
  std::string path;
  ~DemoFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string demoFolder() {
  static const DemoFolder folder{[] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string f = std::filesystem::temp_directory_path().string() + "/kova_startup_bench_" +
                    std::to_string(::getpid()) + "/";
    std::string error;
    writeDemoGame(f, false, &error);
    addDemoDatabases(f, false, &error);
    return f;
  }()};
  return folder.path;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  const std::string folder = demoFolder();
  KitManualClock clock;
  KitScopedClock scoped(clock);
  PlayerOptions options;
  options.gameFolder = folder;
  options.frameLimit = 1;
  for (auto _ : state) {
    int code = runPlayer({}, options);
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

// Reports made while the idle frame runs: the demo makes none, so any
// (a script stopped at the step limit) means the frame measured is not idle.
int idleFrameReports = 0;

// Arg 1: drawn on one core; 0: with the drawing threads, as the player
// starts by default. The CPU column counts every thread of the process.
void BM_IdleFrame(benchmark::State& state) {
  const std::string folder = demoFolder();
  // Set here, not left from whatever ran before: alone and in a full pass
  // the frame is drawn the same way.
  kitSetDrawThreads(static_cast<int>(state.range(0)));
  KitManualClock clock;
  KitScopedClock scoped(clock);
  // What the player installs before it starts: without these links the
  // demo's scripts find no map, hero or pictures behind their commands.
  installSubsystemLinks();
  resetProgramGlobals();
  idleFrameReports = 0;
  // Start-up's own reports (the demo's pond autotile) are not the frame's.
  setErrorReportHook([](const std::string&, const std::string&, const std::string&) { ++idleFrameReports; });
  setProgramEndCatcher(true);
  PlayerOptions options;
  options.gameFolder = folder;
  {
    MapScene scene;
    if (startUp({}, options, scene) == 0) {
      titleResetPass(scene);
      scene.timing.drawFlag = 1;
      idleFrameReports = 0;
      for (auto _ : state) {
        updateAndDrawFrame(scene);
        kitFlipScreen();
      }
      // The yardstick: a memcpy of the frame's pixels, timed in this run.
      state.counters["memcpy_ms"] =
          memcpySeconds(static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight) * 4) * 1e3;
    } else {
      state.SkipWithError("the demo did not start");
    }
  }
  try {
    releaseForShutdown();
  } catch (const ProgramEnded&) {
  }
  setProgramEndCatcher(false);
  setErrorReportHook(nullptr);
  kitSetDrawThreads(0);
  if (idleFrameReports > 0)
    state.SkipWithError((std::to_string(idleFrameReports) + " error reports while idle").c_str());
}
BENCHMARK(BM_IdleFrame)->ArgName("threads")->Arg(1)->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
