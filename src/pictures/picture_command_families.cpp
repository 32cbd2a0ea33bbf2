/*
 * Registers picture command 150 and effect command 290 with the dispatcher.
 */
#include "interpreter/command_dispatcher.h"
#include "pictures/picture_commands.h"

void registerPictureCommandFamilies() {
  registerCommand(150, cmdPicture, CommandOutcome::next);
  registerCommand(290, cmdEffect, CommandOutcome::result);
}
