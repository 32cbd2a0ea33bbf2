#pragma once
// The report of what the pictures refused for the room it would take: a
// delayed command past the bounds of what may wait, or a text past the
// bound of what text pictures hold. The picture command's shows and the
// effect command's copies end their script the same way.

struct EventInterpreter;

// When something was refused since the last look, reports why and ends
// the script; true then.
bool endScriptForRefusedPictureRoom(EventInterpreter& interpreter);
