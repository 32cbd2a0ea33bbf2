#pragma once
// Settings of the download that tests replace: where trusted certificates
// come from, the body cap, and how the waits that slow down frequent
// requests pass.

#include <cstdint>
#include <functional>
#include <string>

struct DownloadSettings {
  // A file of certificate authorities to trust instead of the system's.
  std::string certificateFile;
  // The largest body accepted, in bytes.
  int64_t bodyCap = 100'000'000;
  // A wait on the main thread before a transfer starts (kitWaitMs).
  std::function<void(int32_t ms)> mainThreadWait;
  // A wait on the worker thread; `cancelled` ends it early. Empty: the
  // job's own wait.
  std::function<void(int32_t ms)> workerWait;
  // The longest an abort waits for its worker before leaving it to end by
  // itself.
  int32_t abortWaitMs = 3000;
};
extern DownloadSettings downloadSettings;

// The three official hosts of the program's own web sites; URLs naming one
// are refused.
inline constexpr const char* kOfficialHosts[] = {"www.kova-editor.example", "kova-editor.example",
                                                 "download.kova-editor.example"};
