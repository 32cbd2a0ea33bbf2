#pragma once
// Expansion of control codes: a text as the game data stores it becomes the
// text that is shown or used. Value codes become the current values, display
// codes embedded blocks, doubled backslashes the backslash marker, carriage
// returns vanish. Nearly every event command that takes a text passes it
// through here when it runs, so values are those of that moment.

#include <cstdint>
#include <string>

// `mapEventId` and `commonEventIndex` are those of the calling interpreter
// (-1 none), for "\self[" and "\cself["; `selfMapId` is the map whose self
// variables "\self[" reads. `valuesOnly` expands value codes only and
// leaves every other byte as it is (file names and addresses).
// `addAffixes` wraps the text in `prefix` and `suffix` (either may be null)
// after the "@" line is handled. `atLineToSystemVariable`: a first line
// "@" plus digits sets the face number (system variable 0) and is removed.
//
// Problems (a missing "]", values out of range) are reported and the
// expansion goes on with a shortened replacement or a clamped value.
//
// Two things end an expansion unfinished, thrown to the command dispatcher
// so that the command that asked for the text does nothing more: a text
// growing past kMaxTextBytes (the dispatcher reports it and ends the
// script; many codes that each insert a long text would otherwise build
// gigabytes), and a close of the program seen between codes or between the
// pieces of the walk that finds them (a MiB at most).
struct ExpandedTextTooLong {};
struct ExpansionStoppedForClose {};
std::string expandControlCodes(std::string text, int32_t mapEventId, int32_t commonEventIndex, int32_t selfMapId,
                               bool valuesOnly, bool addAffixes = false, const std::string* prefix = nullptr,
                               const std::string* suffix = nullptr, bool atLineToSystemVariable = false);

// "\pic[n]" asks the pictures, which live above the texts: they install the
// source of a picture's text (or file name) at start-up. Until then, and
// for a number without a picture, the code reads "<<NotFound>>".
using PictureTextSource = std::string (*)(int32_t number);
void setPictureTextSource(PictureTextSource source);
