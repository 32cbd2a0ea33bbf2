#pragma once
// Services of the operating system that the original got from Windows:
// message boxes, the clipboard, the system language, memory and disk
// figures, opening a file with the desktop's program, restarting.

#include <cstdint>
#include <string>
#include <vector>

enum class KitMessageBoxKind { Information, Warning, Error };

// Shows a modal message box (UTF-8). Without a display the text goes to
// standard error instead. Returns 0.
int kitShowMessageBox(const std::string& title, const std::string& text, KitMessageBoxKind kind);

// Clipboard text as UTF-8; "" when empty or unavailable.
std::string kitGetClipboardText();
// 0 on success, -1 when no clipboard is available.
int kitSetClipboardText(const std::string& utf8Text);

// The language of the system as Windows names it: "Japanese" when the
// locale's language is Japanese, otherwise "English" (the program only
// distinguishes the two).
std::string kitGetSystemLanguageName();
// The same decision from a locale string such as "ja_JP.UTF-8".
std::string kitLanguageNameFromLocale(const std::string& locale);

struct KitMemoryStatus {
  uint64_t totalPhysical = 0;
  uint64_t availablePhysical = 0;
  int loadPercent = 0;  // share of physical memory in use
};
KitMemoryStatus kitGetMemoryStatus();
// Bytes of this process's memory now resident in physical memory (its
// working set); 0 when the system does not say.
uint64_t kitGetProcessWorkingSet();
// Cores that were idle over the last minute by the system's load average
// (0 when it does not say): how many threads can help with a task without
// waiting for a core.
unsigned kitIdleCores();
// Cores this process may run on (its affinity, as `taskset` sets it), at
// least 1: what a library that starts a thread per core starts.
unsigned kitCoresThisProcessMayUse();
// Free bytes for this user on the file system holding `path`; -1 on failure.
int64_t kitGetFreeDiskBytes(const std::string& path);

// Opens a file or folder with the desktop's default program, without a
// shell, so the name cannot run commands. 0 when the opener was started.
int kitOpenWithDefaultProgram(const std::string& path);

// Starts a new copy of this program with the given arguments. The caller
// then shuts down as usual. 0 when the new process was started.
int kitStartNewInstance(const std::vector<std::string>& arguments);

// A hint to the processor that this thread spins waiting for another (a
// pause on x86): the other gets the core's shared resources meanwhile.
inline void kitCpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
