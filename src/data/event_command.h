#pragma once
// One line of an event script, the scripts themselves, and the move routes
// that commands and event pages carry, with their readers from data files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct DataFileBuffer;

struct MoveCommand {
  uint8_t code = 0;
  std::vector<int32_t> intArgs;
  std::string text;  // as stored, never converted from the code page

  bool operator==(const MoveCommand&) const = default;
};

struct MoveRoute {
  // Kept in the order 0 to 5 (stored as 1, 2, 3, 0, 4, 5). As an event
  // page's movement settings: 0 move type, 1 further movement value,
  // 2 move speed, 3 move frequency, 4 option bits, 5 route flags.
  std::array<uint8_t, 6> bytes{};
  std::vector<MoveCommand> commands;

  bool operator==(const MoveRoute&) const = default;
};

// Bits of MoveRoute::bytes[5].
inline constexpr uint8_t kRouteRepeat = 0x01;
inline constexpr uint8_t kRouteSkipBlocked = 0x02;
inline constexpr uint8_t kRouteWait = 0x04;

struct EventCommand {
  std::vector<int32_t> intArgs{0};  // entry 0 is the CommandCode
  int8_t indent = 0;
  std::vector<std::string> stringArgs;
  std::vector<std::u16string> wideStringArgs;
  std::vector<MoveRoute> moveRoute;  // none or exactly one
  std::vector<int32_t> jumpTargets;
  std::vector<int32_t*> fastOperands;

  int32_t commandCode() const { return intArgs.empty() ? 0 : intArgs[0]; }

  // Two commands are the same script when their own fields agree; the jump
  // targets and bound cells are worked out from those fields and hold
  // addresses and storage stamps that differ from one run to the next.
  bool operator==(const EventCommand& other) const {
    return intArgs == other.intArgs && indent == other.indent && stringArgs == other.stringArgs &&
           wideStringArgs == other.wideStringArgs && moveRoute == other.moveRoute;
  }
};

using CommandList = std::vector<EventCommand>;

// A script as the game data holds it and the interpreters run it: made once
// when it is read, then shared and never changed. Starting or calling an
// event shares the list instead of copying it, and an interpreter that runs
// it keeps it alive while the data is reloaded or replaced. Changing a
// script means assigning a new list.
class SharedCommandList {
 public:
  SharedCommandList() : list_(std::make_shared<const CommandList>()) {}
  SharedCommandList(CommandList commands)  // NOLINT: a list converts on assignment
      : list_(std::make_shared<const CommandList>(std::move(commands))) {}
  SharedCommandList(std::initializer_list<EventCommand> commands)
      : list_(std::make_shared<const CommandList>(commands)) {}

  const CommandList& list() const { return *list_; }
  // A reference that keeps this list alive whatever happens to the owner.
  std::shared_ptr<const CommandList> share() const { return list_; }

  size_t size() const { return list_->size(); }
  bool empty() const { return list_->empty(); }
  const EventCommand& operator[](size_t index) const { return (*list_)[index]; }
  const EventCommand& front() const { return list_->front(); }
  const EventCommand& back() const { return list_->back(); }
  CommandList::const_iterator begin() const { return list_->begin(); }
  CommandList::const_iterator end() const { return list_->end(); }

  bool operator==(const SharedCommandList& other) const { return list_ == other.list_ || *list_ == *other.list_; }

 private:
  std::shared_ptr<const CommandList> list_;
};

// The code the interpreter stops at.
inline constexpr int32_t kEndOfListCode = -1;

// Each reader reads one record at the buffer's position. False when the
// record is damaged: a negative count, a count the remaining bytes cannot
// hold, or the end of the file reached.
bool readEventCommand(DataFileBuffer& in, EventCommand& command);
bool readMoveRoute(DataFileBuffer& in, MoveRoute& route);
bool readMoveCommand(DataFileBuffer& in, MoveCommand& command);

// Reads `count` commands into `list` (replacing it) and gives the last one
// the end-of-list code. False for a count of 0 or less (there is no last
// command to end the list) and for any damaged command.
bool readCommandList(DataFileBuffer& in, int32_t count, CommandList& list);
