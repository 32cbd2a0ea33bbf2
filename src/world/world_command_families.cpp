/*
 * Registers the handlers of each world command family in one call.
 */
#include "world/world_commands.h"

void registerWorldCommandFamilies() {
  registerMapSettingCommands();
  registerEraseCommands();
  registerChipCommands();
  registerPartyCommands();
  registerVariablePlusCommands();
  registerPlaceAndScrollCommands();
}
