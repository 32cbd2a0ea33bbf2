#pragma once
// Finding a face by name. A name is looked up, case-insensitively and with
// full-width Latin letters read as half-width ones, among:
//  1. the game's own font files registered for this process;
//  2. the installed fonts (every family name fontconfig knows, the
//     Japanese and other localized names included);
//  3. installed stand-ins for the Windows faces games name ("ＭＳ ゴシック",
//     "Meiryo", "Arial", ...), see font_aliases.h.
// A name found nowhere falls back to a Japanese-capable Gothic face, so
// Japanese text always shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font_library.h"

// Registers a font file (".ttf", ".ttc", ".otf") for this process only.
// 0, or -1 when the file holds no usable face. Registering a file twice is
// harmless; it stays registered until removed as often.
int kitAddPrivateFontFile(const std::string& path);
// Registers a font held in memory (a file read from an archive) under
// `name`, for this process only. The registration keeps its own copy of the
// bytes, and fonts made from it keep theirs until deleted. Files and memory
// fonts share one set of keys: a name registered again, from memory or as a
// file path, only counts the registration up. 0, or -1 when the bytes hold
// no usable face.
int kitAddPrivateFontMemory(const std::string& name, std::vector<uint8_t> bytes);
// Removes a registration made from memory. 0, or -1 when `name` is no
// memory registration.
int kitRemovePrivateFontMemory(const std::string& name);
// Removes a registration by its path, or by its name for a font registered
// from memory. 0, or -1 when nothing is registered under it.
int kitRemovePrivateFontFile(const std::string& path);
// Removes every registration, from files and from memory (start and
// shutdown of a game).
void kitClearPrivateFontFiles();

// The face a name stands for (steps 1 to 3 above), or nothing.
std::optional<KitFontFile> kitFindFontFace(std::string_view name);
// The Japanese-capable Gothic used for unknown names and for characters a
// face lacks; nothing only when no font at all is installed.
std::optional<KitFontFile> kitFallbackFontFace();
// A name's face, or the fallback.
std::optional<KitFontFile> kitResolveFontFace(std::string_view name);

// The form names are compared in.
std::string kitNormalizeFontName(std::string_view name);
// Every family name in a font file's faces (all languages), as written.
std::vector<std::string> kitFontFileFamilyNames(const std::string& path);
// Reads the installed fonts again (after fonts were installed).
void kitRescanInstalledFonts();
// Starts reading the installed fonts on a spare thread, so the system's
// font configuration (a tenth of a second) loads while the start does other
// work; the first lookup waits for it. Without this call the first lookup
// reads them itself.
void kitStartInstalledFontScan();
