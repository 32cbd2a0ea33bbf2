#pragma once
// Move routes: small programs of movement commands a character follows one
// command after another, its own route or a forced one given by the
// move-route command.

struct EventInterpreter;
struct Game_Character;
struct Game_Event;

// Advances the character's current route (forced routes of any character,
// the hero's and the followers' own routes).
void runMoveRoute(Game_Character& character);
// Advances a map event's own custom route.
void runCustomMoveRoute(Game_Event& event);

// The map events' single steps, which also test for touching the hero.
void stepEventRandomly(Game_Event& event);
void stepEventTowardPlayer(Game_Event& event);
void stepEventForward(Game_Event& event);

// Command 201: gives a character a forced route.
bool cmdMoveRoute(EventInterpreter& interpreter);
// Registers the world's commands with the dispatcher.
void registerWorldCommands();
