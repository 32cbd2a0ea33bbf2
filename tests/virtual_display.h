#pragma once
// A real X display without a screen, for tests that open windows: the
// virtual-framebuffer X server, started on a display number it finds free
// itself (other test programs may hold some), reached through its local
// socket only, and stopped when the test is over. Where the server is not
// installed, or does not start, the test says so and skips.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

class VirtualDisplay {
 public:
  VirtualDisplay() {
    const std::string server = find("Xvfb");
    if (server.empty()) {
      whyNot_ = "the virtual X server (Xvfb, Debian package xvfb) is not installed";
      return;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
      whyNot_ = "no pipe for the display number";
      return;
    }
    // The server writes the display number it took once it listens.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {server, "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x600x24"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int failed = ::posix_spawn(&server_, server.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (failed != 0) {
      server_ = -1;
      ::close(pipe[0]);
      whyNot_ = "the virtual X server could not be started";
      return;
    }
    std::string number;
    pollfd wait{pipe[0], POLLIN, 0};
    // Generous: the machine may be busy building.
    while (::poll(&wait, 1, 20'000) > 0) {
      char c = 0;
      if (::read(pipe[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(pipe[0]);
    if (number.empty()) {
      whyNot_ = "the virtual X server did not start within 20 s";
      return;
    }
    name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    int status = 0;
    ::waitpid(server_, &status, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool available() const { return !name_.empty(); }
  // ":<number>", for DISPLAY.
  const std::string& name() const { return name_; }
  // Why it is not available.
  const std::string& whyNot() const { return whyNot_; }

 private:
  static std::string find(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = std::string(path ? path : "") + ":/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
      const size_t end = folders.find(':', start);
      const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return folder + "/" + program;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return {};
  }

  pid_t server_ = -1;
  std::string name_;
  std::string whyNot_;
};
