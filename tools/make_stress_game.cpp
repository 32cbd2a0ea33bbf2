// make_stress_game <folder> <kind>: writes a game that loads the player
// hard and then ends itself, for the runs under memory and thread limits
// (tools/run-limits.sh). It is the demo game without its greeting (which
// would wait for a key), plus one auto-start common event:
//   text-pictures  100 text pictures of 256 KiB each, shown in one frame
//                  from the highest number down, so the list inserts in
//                  front and grows. Laying out the text costs time by the
//                  glyph: 1 MiB each made the frame take close to the
//                  frame's 10 s script bound on a busy machine, so a slow
//                  run looked like one stopped at a report. 256 KiB still
//                  runs out of memory below some 500 MB of address space;
//   save-loop      every frame a save (slots 1-3 in turn), a sound effect
//                  and one more text picture of 128 KiB, for 48 frames;
//   refused-saves  a text picture of 20 MiB (some 64 MiB held with its
//                  layout), then every frame a save to the next slot, each
//                  with a folder in the way of its file, so that the disk
//                  refuses every one, for 3000 frames.
// All end the game a few frames after their last command.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "builder/common_event_writer.h"
#include "builder/database_writer.h"
#include "builder/demo_game.h"
#include "builder/demo_sounds.h"
#include "builder/event_writer.h"
#include "data/event_command.h"

namespace {

constexpr int32_t kSoundCommand = 140;
constexpr int32_t kPictureCommand = 150;
constexpr int32_t kVariableCommand = 121;
constexpr int32_t kCountedLoopCommand = 179;
constexpr int32_t kEndGameCommand = 175;
constexpr int32_t kWaitCommand = 180;
constexpr int32_t kSaveCommand = 220;
constexpr int32_t kLoopEndCommand = 498;

constexpr int32_t variable(int32_t n) { return 2'000'000 + n; }

// Variable 1 := value, or += / -= it.
EventCommand setVariable(int32_t value, int8_t indent) {
  return makeCommand(kVariableCommand, {variable(1), value, 0, 0}, indent);
}
EventCommand addToVariable(int32_t value, int8_t indent) {
  return makeCommand(kVariableCommand, {variable(1), value, 0, 1 << 8}, indent);
}

// Shows `text` as picture number variable 1, at the top left, unchanged.
EventCommand showTextPicture(const std::string& text, int8_t indent) {
  constexpr int32_t kShowText = 0 | 2 << 4;
  constexpr int32_t kNeutralColor = 100 * 65536 + 100 * 256 + 100;
  return makeCommand(kPictureCommand,
                     {kShowText, variable(1), 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, kNeutralColor, 0, 0, 0, 0, 0, 100,
                      0, 0, 0, 0, 0, 0},
                     indent, {text});
}

EventCommand playDecideSound(int8_t indent) {
  constexpr int32_t kPlaySoundEffect = 0 | 2 << 4 | (kDemoDecideItem & 0xFFFF) << 8;
  return makeCommand(kSoundCommand, {kPlaySoundEffect, 0}, indent);
}

CommandList textPictures() {
  const std::string text(256 << 10, 'x');
  return {setVariable(200, 0),
          makeCommand(kCountedLoopCommand, {100}),
          showTextPicture(text, 1),
          addToVariable(-1, 1),
          makeCommand(kLoopEndCommand),
          makeCommand(kWaitCommand, {3}),
          makeCommand(kEndGameCommand),
          makeCommand(kEndOfListCode)};
}

CommandList saveLoop() {
  const std::string text(128 << 10, 'y');
  CommandList commands = {setVariable(1, 0), makeCommand(kCountedLoopCommand, {16})};
  for (int32_t slot = 1; slot <= 3; ++slot) {
    commands.push_back(makeCommand(kSaveCommand, {0, slot}, 1));
    commands.push_back(playDecideSound(1));
    commands.push_back(showTextPicture(text, 1));
    commands.push_back(addToVariable(1, 1));
    commands.push_back(makeCommand(kWaitCommand, {1}, 1));
  }
  commands.push_back(makeCommand(kLoopEndCommand));
  commands.push_back(makeCommand(kWaitCommand, {5}));
  commands.push_back(makeCommand(kEndGameCommand));
  commands.push_back(makeCommand(kEndOfListCode));
  return commands;
}

constexpr int32_t kRefusedSaves = 3000;

CommandList refusedSaves() {
  const std::string text(20 << 20, 'z');
  return {setVariable(1, 0),
          showTextPicture(text, 0),
          makeCommand(kCountedLoopCommand, {kRefusedSaves}),
          makeCommand(kSaveCommand, {0, variable(1)}, 1),
          addToVariable(1, 1),
          makeCommand(kWaitCommand, {1}, 1),
          makeCommand(kLoopEndCommand),
          makeCommand(kWaitCommand, {5}),
          makeCommand(kEndGameCommand),
          makeCommand(kEndOfListCode)};
}

// A folder where each slot's save file would go.
bool blockSaveSlots(const std::string& folder) {
  std::error_code error;
  for (int32_t slot = 1; slot <= kRefusedSaves; ++slot) {
    char name[32];
    std::snprintf(name, sizeof name, "Save/SaveData%.2i.sav", static_cast<int>(slot));
    std::filesystem::create_directories(folder + name, error);
    if (error) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool pictures = argc == 3 && std::strcmp(argv[2], "text-pictures") == 0;
  const bool saves = argc == 3 && std::strcmp(argv[2], "save-loop") == 0;
  const bool refused = argc == 3 && std::strcmp(argv[2], "refused-saves") == 0;
  if (!pictures && !saves && !refused) {
    std::fprintf(stderr, "usage: %s <game folder> text-pictures|save-loop|refused-saves\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string error;
  if (!writeDemoGame(folder, false, &error) || !addDemoDatabases(folder, false, &error)) {
    std::fprintf(stderr, "make_stress_game: %s\n", error.c_str());
    return 1;
  }
  std::vector<CommonEvent> events = makeDemoGame().commonEvents;
  std::erase_if(events, [](const CommonEvent& e) { return e.name == "Greeting"; });
  CommonEvent stress;
  stress.name = "Stress";
  stress.startCondition = 0x21;  // starts by itself while variable 0 = 0
  stress.conditionCode = variable(0);
  stress.conditionValue = 0;
  stress.commands = pictures ? textPictures() : refused ? refusedSaves() : saveLoop();
  events.push_back(std::move(stress));
  resizeCommonEvents(static_cast<int>(events.size()), events);
  const std::string path = folder + "Data/BasicData/CommonEvent.dat";
  if (!writeGameFile(path, buildCommonEventFile(events))) {
    std::fprintf(stderr, "make_stress_game: cannot write %s\n", path.c_str());
    return 1;
  }
  if (refused && !blockSaveSlots(folder)) {
    std::fprintf(stderr, "make_stress_game: cannot make the folders in the way of the saves\n");
    return 1;
  }
  std::printf("%s game written to %s\n", argv[2], folder.c_str());
  return 0;
}
