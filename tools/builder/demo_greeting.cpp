/*
 * Builds the greeting common event that the demo starts with, and draws the window and cursor
 * images its message and choice windows use. makeDemoGreeting packs the choice options and lays
 * out one case per row. The skin helpers produce 0xAARRGGBB pixel lists that writeDemoWindowSkins
 * saves through writePngFile.
 */
#include "builder/demo_greeting.h"

#include <cstdint>
#include <vector>

#include "builder/demo_command_codes.h"
#include "builder/demo_game.h"
#include "builder/event_writer.h"

namespace {

using demoCommand::kBranchEnd;
using demoCommand::kCase;
using demoCommand::kChoice;
using demoCommand::kMessage;
using demoCommand::kVariable;
// Normal variable 50: 0 until the greeting has run.
constexpr int32_t kGreetedVariable = 2'000'050;
constexpr uint8_t kAutoStartWhenEqual = 0x21;

// A skin of 3 x 3 cells of `cell` pixels: an opaque border colour around a
// translucent fill.
std::vector<uint32_t> skinPixels(int cell, uint32_t border, uint32_t fill) {
  // The image is 3 * cell pixels square with a 2-pixel border around the whole image, not around
  // each cell. Cell 8 gives a 24 x 24 image with a 20 x 20 fill.
  const int size = 3 * cell;
  std::vector<uint32_t> pixels(static_cast<size_t>(size * size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
      pixels[static_cast<size_t>(y * size + x)] = edge ? border : fill;
    }
  return pixels;
}

// A small downward triangle, the next cursor.
std::vector<uint32_t> cursorPixels(int size, uint32_t colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size * size), 0);
  // Row y is drawn from x = y to size - y - 1, shifted down by size / 4. For size 16 the triangle
  // covers rows 4 to 11, from full width at the top down to x 7 to 8.
  for (int y = 0; y < size / 2; ++y)
    for (int x = y; x < size - y; ++x) pixels[static_cast<size_t>((y + size / 4) * size + x)] = colour;
  return pixels;
}

}  // namespace

CommonEvent makeDemoGreeting() {
  CommonEvent greeting;
  greeting.name = "Greeting";
  greeting.startCondition = kAutoStartWhenEqual;
  greeting.conditionCode = kGreetedVariable;
  greeting.conditionValue = 0;
  // Three rows; cancel answers like the third row (result index 2).
  const int32_t choiceOptions = 3 | ((2 + 2) << 4);
  // The variable command on kGreetedVariable after the branch end is what stops the start
  // condition (equal to 0) from matching again. Moving it inside one case would let the other
  // answers repeat the greeting.
  greeting.commands = {
      makeCommand(kMessage, {}, 0, {"Welcome to the demo game!\nPick an answer above."}),
      makeCommand(kChoice, {choiceOptions}, 0, {"Say hello", "Look around", "Leave"}),
      makeCommand(kCase, {2}, 0),
      makeCommand(kMessage, {}, 1, {"Hello to you too."}),
      makeCommand(kCase, {3}, 0),
      makeCommand(kMessage, {}, 1, {"A road, a sign and a lot of grass."}),
      makeCommand(kCase, {4}, 0),
      makeCommand(kMessage, {}, 1, {"See you later."}),
      makeCommand(kBranchEnd, {}, 0),
      makeCommand(kVariable, {kGreetedVariable, 1, 0, 0}, 0),
      makeCommand(kEndOfListCode, {}, 0),
  };
  return greeting;
}

// The images are written in order, and the chain stops at the first one that fails.
bool writeDemoWindowSkins(const std::string& dataFolder) {
  constexpr int kCell = 8;
  constexpr int kCursor = 16;
  return writePngFile(dataFolder + "SystemFile/ChoiceWindow.png", skinPixels(kCell, 0xFFE0E0FF, 0xC0202060), 3 * kCell,
                  3 * kCell) &&
         writePngFile(dataFolder + "SystemFile/ChoiceCursor.png", skinPixels(kCell, 0xFFFFFF80, 0x40FFFF80), 3 * kCell,
                  3 * kCell) &&
         writePngFile(dataFolder + "SystemFile/MessageCursor.png", cursorPixels(kCursor, 0xFFFFFFFF), kCursor, kCursor);
}
