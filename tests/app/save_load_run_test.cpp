// The whole player, headless, running a game whose script saves, changes
// its variables and loads the save again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "builder/common_event_writer.h"
#include "builder/event_writer.h"
#include "data/common_events.h"
#include "interpreter/script_codes.h"
#include "player_run_fixture.h"
#include "state/save_game_folder.h"
#include "state/variable_store.h"

namespace {

using script::kLoadMode;
using script::kSave;
using script::kSaveMode;
using script::setVariable;
using script::var;

// An auto-start common event that runs while variable 0 is 0.
CommonEvent saveAndLoadEvent() {
  CommonEvent event;
  event.name = "Save and load";
  event.startCondition = 0x21;  // starts by itself while "=" holds
  event.conditionCode = var(0);
  event.conditionValue = 0;
  CommandList commands = {
      setVariable(0, 1),
      setVariable(5, 1234),
      setVariable(6, -77),
      makeCommand(kSave, {kSaveMode, 1}),
      makeCommand(kSave, {kSaveMode, 2}),
      setVariable(5, 0),
      setVariable(6, 0),
      setVariable(0, 2),
      makeCommand(kSave, {kLoadMode, 1}),
      setVariable(7, 999),
      makeCommand(kEndOfListCode),
  };
  event.commands = std::move(commands);
  return event;
}

TEST_F(PlayerRunTest, AScriptSavesChangesItsVariablesAndLoadsThemBack) {
  writeGame();
  writeCommonEvents({saveAndLoadEvent()});

  EXPECT_EQ(run({}, 6), 0) << messages_;
  ASSERT_FALSE(variableStore.variableSets.empty());
  const std::vector<int32_t>& variables = variableStore.variableSets[0];
  ASSERT_GT(variables.size(), 7u);
  EXPECT_EQ(variables[0], 1) << "the saved value: the event does not start again";
  EXPECT_EQ(variables[5], 1234);
  EXPECT_EQ(variables[6], -77);
  EXPECT_EQ(variables[7], 0) << "the script ended with the load";

  // Two saves of one state are the same file, byte for byte.
  const std::vector<uint8_t> first = fileBytes(folder_ + "Save/SaveData01.sav");
  ASSERT_GT(first.size(), 30u);
  EXPECT_EQ(fileBytes(folder_ + "Save/SaveData02.sav"), first);
}

}  // namespace
