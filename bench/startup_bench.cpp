// Start-up: the real Game program started afresh, headless, run to its
// first frame and ended there (KOVA_EXIT_AFTER_FIRST_FRAME), for the demo
// game and for the demo with a 14.8 MB User Database (100 types x 1,000
// entries x 20 fields). Each iteration is a new process, so the loading of
// the libraries, the page faults of a first load and every thread the
// start makes count: "wall_ms" from the fork to the end of the process,
// "cpu_ms" the processor time of all its threads (user and system),
// "main_cpu_ms" that of its main thread alone (read from the ended
// process before it is reaped, so the main thread's share of the exit
// counts too: a little more than its work to the first frame). Beside
// them, timed in the same run, the same fork and exec of /bin/true
// ("true_wall_ms"); "x_true" is the median start in those. Medians of the
// iterations, so a start that other work on the machine held up counts
// less. BM_PlayerExecWithoutGame starts Game where there is no game: the
// program loading and starting its libraries, then ending at once.
//
// Also the cost of one idle frame (frame body with drawing, and the
// presentation of the frame), in this process on a manual clock.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

std::string newGameFolder(const char* kind, bool largeDatabase) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string f = std::filesystem::temp_directory_path().string() + "/kova_startup_bench_" + kind + "_" +
                  std::to_string(::getpid()) + "/";
  std::string error;
  writeDemoGame(f, false, &error);
  addDemoDatabases(f, false, &error);
  if (largeDatabase) addLargeUserDatabase(f, false, &error);
  return f;
}

std::string demoFolder() {
  static const DemoFolder folder{newGameFolder("demo", false)};
  return folder.path;
}

std::string largeDatabaseFolder() {
  static const DemoFolder folder{newGameFolder("large", true)};
  return folder.path;
}

std::string emptyFolder() {
  static const DemoFolder folder{[] {
    std::string f = std::filesystem::temp_directory_path().string() + "/kova_startup_bench_empty_" +
                    std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(f);
    return f;
  }()};
  return folder.path;
}

// The player built beside this program.
std::string gameProgram() {
  std::error_code ignored;
  return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "Game").string();
}

struct ProcessRun {
  double wallSeconds = -1;
  double cpuSeconds = 0;
  double mainThreadCpuSeconds = 0;
  int exitCode = -1;
};

// The processor time the scheduler counted for the main thread of
// `process` (the first number of its schedstat, in nanoseconds: exact,
// where the clock ticks of its stat are 10 ms); 0 when it cannot be read.
double mainThreadCpuSeconds(pid_t process) {
  const std::string id = std::to_string(process);
  std::ifstream in("/proc/" + id + "/task/" + id + "/schedstat");
  unsigned long long nanoseconds = 0;
  return in >> nanoseconds ? static_cast<double>(nanoseconds) * 1e-9 : 0;
}

// Forks, runs `program` in `folder` with its output thrown away and waits
// for its end.
ProcessRun runProcess(const std::string& program, const std::string& folder) {
  ProcessRun run;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::setenv("KOVA_EXIT_AFTER_FIRST_FRAME", "1", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child < 0) return run;
  // Ended but not reaped, the process still shows its main thread's time.
  siginfo_t ended{};
  if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) == 0)
    run.mainThreadCpuSeconds = mainThreadCpuSeconds(child);
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return run;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts `folder`'s game in a new process per iteration, each beside a
// start of /bin/true; `expectedExit` is the exit code a good run gives.
void timeFreshStarts(benchmark::State& state, const std::string& folder, int expectedExit) {
  const std::string program = gameProgram();
  if (!std::filesystem::exists(program)) {
    state.SkipWithError("no Game program beside kova_bench: build the Game target");
    for (auto _ : state) {
    }
    return;
  }
  std::vector<double> walls, cpus, mainCpus, trueWalls, trueCpus;
  for (auto _ : state) {
    const ProcessRun reference = runProcess("/bin/true", folder);
    const ProcessRun run = runProcess(program, folder);
    if (run.wallSeconds < 0 || run.exitCode != expectedExit) {
      state.SkipWithError(("Game ended with " + std::to_string(run.exitCode)).c_str());
      break;
    }
    state.SetIterationTime(run.wallSeconds);
    walls.push_back(run.wallSeconds);
    cpus.push_back(run.cpuSeconds);
    mainCpus.push_back(run.mainThreadCpuSeconds);
    trueWalls.push_back(reference.wallSeconds);
    trueCpus.push_back(reference.cpuSeconds);
  }
  state.counters["wall_ms"] = median(walls) * 1e3;
  state.counters["cpu_ms"] = median(cpus) * 1e3;
  state.counters["main_cpu_ms"] = median(mainCpus) * 1e3;
  state.counters["best_wall_ms"] = walls.empty() ? 0 : *std::min_element(walls.begin(), walls.end()) * 1e3;
  state.counters["true_wall_ms"] = median(trueWalls) * 1e3;
  state.counters["true_cpu_ms"] = median(trueCpus) * 1e3;
  state.counters["x_true"] = median(trueWalls) > 0 ? median(walls) / median(trueWalls) : 0;
}

// Argument 0: the demo; 1: the demo with the 14.8 MB User Database.
void BM_StartupToFirstFrame(benchmark::State& state) {
  timeFreshStarts(state, state.range(0) == 1 ? largeDatabaseFolder() : demoFolder(), 0);
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(1)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// A folder without a game: the start shows its message and ends with 1.
void BM_PlayerExecWithoutGame(benchmark::State& state) { timeFreshStarts(state, emptyFolder(), 1); }
BENCHMARK(BM_PlayerExecWithoutGame)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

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
