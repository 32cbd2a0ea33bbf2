#pragma once
// The messages the data-file readers show, each in one place, translated.
// Message boxes go through one seam so tests can see them without a window.

#include <string>

// Receives every message box of the data readers instead of the screen.
using DataMessageHook = void (*)(const std::string& title, const std::string& text);
void setDataMessageHook(DataMessageHook hook);
void showDataMessage(const std::string& title, const std::string& text);

// Replaces the "%s" placeholders of a translated format one by one.
std::string fillPlaceholders(std::string format, std::initializer_list<std::string> values);

std::string dataMessageFileTampered(const std::string& fileName);

void showGameDatMissing(const std::string& path);
void reportGameDatDamaged();
void showGameDatNewerEditor(int editorVersion);
// The code-page setting names no entry of the locale table; reading goes on
// with the default code page.
void reportCodePageOutOfRange(int setting);

std::string defaultMapName();
void showMapMissing(const std::string& fileName, const std::string& fullPath);
void showMapDamaged(const std::string& fileName);

void showCommonEventsUnreadable();
void showCommonEventsBroken(const std::string& path);
void showCommonEventVersionMismatch();

void showTileSetRecordDamaged();
void showTileSetsUnreadable();
