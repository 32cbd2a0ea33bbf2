#pragma once
// The families of event commands, each registering its handlers with the
// dispatcher's table (installCommandTable calls them all).

// End, comment, debug log, removed speech, transition settings, freeze,
// title, end game, map display, wait, forced-route wait, reservations, move during
// events, yield.
void registerScriptCommands();
// Conditions and branch markers, with their fast forms.
void registerBranchCommands();
// Loops, break, continue, comment runs and labels, with their fast forms.
void registerLoopCommands();
// The variable operation.
void registerVariableCommands();
// Messages, choices and closing their windows.
void registerMessageCommands();
// Key input, key state and key enable.
void registerKeyCommands();
// Saving, loading, and values read from and written into save files.
void registerSaveCommands();
// The screen tone and flash, and starting a prepared transition.
void registerScreenCommands();
// Calls of common events and map-event pages.
void registerEventCallCommands();
// Common events called by name or inserted from ".common" files.
void registerCommonFileCommands();
// The sound command.
void registerSoundCommands();
// The bound database forms of the speed-up pass (the general database
// command falls back on whatever code 250 has).
void registerDatabaseFastForms();
// The database operation.
void registerDatabaseCommands();
// Inserting, removing and copying Changeable Database entries.
void registerDatabaseEntryCommands();
// Database types to and from text files.
void registerDatabaseTextFileCommands();
// The debug text: message boxes, watches and debug-log lines.
void registerDebugTextCommands();
// The string operation.
void registerStringCommands();
