#pragma once
// Text typed by the player as the source of the string operation: the
// kit's text entry is opened for the interpreter, which stores the prefix
// and the typed text when the player finishes (the run loop).

#include <cstdint>
#include <string>

struct EventInterpreter;

struct StringInputRequest {
  int32_t destination = 0;    // where the finished text goes
  std::string prefix;         // put before the typed text
  int32_t maximumLength = 0;  // as the command gives it
  bool cancelAllowed = false;
  bool startWithOldText = false;
};

// Entries may hold 4 to 5000 characters; older games and games whose text
// is not UTF-8 count their lengths in code-page bytes, half again as many.
int32_t stringInputLength(int32_t requested);

// False while another text entry is open (nothing changes; the command
// tries again next frame); true once the entry is open.
bool startStringInput(EventInterpreter& interpreter, const StringInputRequest& request);
