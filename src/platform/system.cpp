#include "platform/system.h"

#include <SDL.h>
#include <sched.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/attention.h"
#include "platform/box_child.h"
#include "platform/display_contact.h"
#include "platform/sdl_library.h"
#include "platform/window.h"

extern char **environ;

namespace {

// Starts a program detached from ours: a double fork, so no zombie is left
// and the child outlives our shutdown.
int spawnDetached(const std::vector<std::string> &argv) {
  if (argv.empty())
    return -1;
  std::vector<char *> args;
  for (const std::string &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    setsid();
    pid_t grandchild;
    int rc = posix_spawnp(&grandchild, args[0], nullptr, nullptr, args.data(),
                          environ);
    _exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0)
    return -1;
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? 0 : -1;
}

// The windowing library's video part, for one box. Where no display
// answers, the library hands a box to a desktop dialog program, which
// prints its own complaint and ends as if the box had been read: the text
// would be lost. So a box is shown only where the library finds a display,
// as it must to open the window. Started for the box alone when nothing
// had started it, and stopped with the box.
class BoxDisplay {
public:
  explicit BoxDisplay(bool headless) { answers_ = !headless && reach(); }
  ~BoxDisplay() {
    if (startedHere_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  BoxDisplay(const BoxDisplay &) = delete;
  BoxDisplay &operator=(const BoxDisplay &) = delete;
  bool answers() const { return answers_; }

private:
  bool reach() {
    std::string missing;
    if (!kitLoadSdl(missing)) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // The library's own first contact would wait on a silent display for
    // ever, look up again a host not found, or wait on a key file that never
    // ends; ours gives up in a few seconds, and once. Nor is it handed a
    // name on which ours reached no verdict.
    KitDisplayConnection contact;
    if (kitDisplayGivenUp(kitFirstContactWithDisplay(contact))) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    startedHere_ = true;
    return !kitHeadlessFallback(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"));
  }
  bool startedHere_ = false;
  bool answers_ = false;
};

} // namespace

int kitShowMessageBox(const std::string &title, const std::string &text,
                      KitMessageBoxKind kind) {
  Uint32 flags = kind == KitMessageBoxKind::Error ? SDL_MESSAGEBOX_ERROR
                 : kind == KitMessageBoxKind::Warning
                     ? SDL_MESSAGEBOX_WARNING
                     : SDL_MESSAGEBOX_INFORMATION;
  const char *display = std::getenv("DISPLAY");
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  const char *driver = std::getenv("SDL_VIDEODRIVER");
  bool headless = (driver && (std::strcmp(driver, "dummy") == 0 ||
                              std::strcmp(driver, "offscreen") == 0)) ||
                  (!display && !wayland);
  // The library starts no part of itself while another thread starts one.
  if (!headless) kitFinishSdlAside();
  const BoxDisplay boxDisplay(headless);
  headless = !boxDisplay.answers();
  // The user reads the box as long as they like: that time is not the
  // game's, however long the game's own work is bounded.
  if (!headless && kitWaitOnUser([&] {
        return kitRunBoxInTiedChild([&] {
          return SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(),
                                          nullptr);
        }) == 0;
      }))
    return 0;
  std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
  return 0;
}

std::string kitGetClipboardText() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
    return {};
  char *text = SDL_GetClipboardText();
  if (!text)
    return {};
  std::string result(text);
  SDL_free(text);
  return result;
}

int kitSetClipboardText(const std::string &utf8Text) {
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    return -1;
  return SDL_SetClipboardText(utf8Text.c_str()) == 0 ? 0 : -1;
}

std::string kitLanguageNameFromLocale(const std::string &locale) {
  if (locale.rfind("ja", 0) == 0 || locale.rfind("Japanese", 0) == 0)
    return "Japanese";
  return "English";
}

std::string kitGetSystemLanguageName() {
  // The same order of precedence the C library uses for messages.
  for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *value = std::getenv(name);
    if (value && *value)
      return kitLanguageNameFromLocale(value);
  }
  return "English";
}

KitMemoryStatus kitGetMemoryStatus() {
  KitMemoryStatus status;
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    status.totalPhysical = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    status.availablePhysical =
        static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
  }
  // MemAvailable counts reclaimable caches too, which is what "available"
  // means to the player; fall back to sysinfo's figure when it is missing.
  if (FILE *f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
        status.availablePhysical = kb * 1024ULL;
    }
    std::fclose(f);
  }
  if (status.totalPhysical > 0) {
    uint64_t used = status.totalPhysical -
                    std::min(status.availablePhysical, status.totalPhysical);
    status.loadPercent = static_cast<int>(used * 100 / status.totalPhysical);
  }
  return status;
}

unsigned kitIdleCores() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  double load[1] = {0};
  if (cores <= 0 || ::getloadavg(load, 1) != 1) return 0;
  const double idle = static_cast<double>(cores) - std::ceil(load[0]);
  return idle > 0 ? static_cast<unsigned>(idle) : 0;
}

unsigned kitCoresThisProcessMayUse() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    return static_cast<unsigned>(CPU_COUNT(&allowed));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1u;
}

uint64_t kitGetProcessWorkingSet() {
  // The second figure of statm is the resident set, in pages.
  unsigned long long pages = 0;
  FILE *f = std::fopen("/proc/self/statm", "r");
  if (!f)
    return 0;
  if (std::fscanf(f, "%*u %llu", &pages) != 1)
    pages = 0;
  std::fclose(f);
  const long pageSize = sysconf(_SC_PAGESIZE);
  return pageSize > 0 ? pages * static_cast<uint64_t>(pageSize) : 0;
}

int64_t kitGetFreeDiskBytes(const std::string &path) {
  struct statvfs fs {};
  if (statvfs(path.c_str(), &fs) != 0)
    return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

int kitOpenWithDefaultProgram(const std::string &path) {
  return spawnDetached({"xdg-open", path});
}

int kitStartNewInstance(const std::vector<std::string> &arguments) {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return -1;
  exe[n] = '\0';
  std::vector<std::string> argv{exe};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return spawnDetached(argv);
}
