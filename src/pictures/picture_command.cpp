/*
 * Runs event command 150 on pictures. cmdPicture resolves the numeric elements and decodes the
 * settings word in element 1. From these it derives the colour, zoom, delay and number range,
 * writes the watch lines, then hands off to show, move, erase or clearPictureDelays. Show passes
 * the whole range to the range-show functions, with the name or text from pictureShowSource. Move
 * and erase visit only existing pictures, through forExistingPictures, which stops once the
 * frame's range step budget is spent. After any operation, endScriptForRefusedPictureRoom runs,
 * and the command returns true.
 */
#include <string>

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/range_steps.h"
#include "pictures/picture_command_settings.h"
#include "pictures/picture_command_sources.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_delay_report.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_list.h"
#include "pictures/picture_move.h"
#include "pictures/picture_ranges.h"
#include "pictures/picture_values.h"
#include "pictures/picture_watch.h"
#include "pictures/resolved_arguments.h"
#include "world/map_state.h"

namespace {

// Last argument of showPictureRange, telling apart the file sources and the window sources that
// share that call.
constexpr uint8_t kImageShow = 0;
constexpr uint8_t kWindowShow = 1;

// Everything a show, move or erase of one command passes on.
struct PictureCommandValues {
  PictureCommandSettings settings;
  PictureNumberRange numbers;
  PictureZoom zoom;
  // Erase and delay reset never set the colour, so they keep this neutral word.
  int32_t color = kNeutralEffectColor;
  int32_t delay = 0;
};

struct CornerArguments {
  int32_t x1, y1, x2, y2, x3, y3, x4, y4;
};

// The first corner reuses elements 8 and 9, the x and y a plain show or move reads. The other
// three corners come from elements 20 to 25.
CornerArguments cornersOf(ResolvedArguments& values) {
  return {values[8], values[9], values[20], values[21], values[22], values[23], values[24], values[25]};
}

std::string watchTag(const PictureCommandValues& command) {
  switch (static_cast<PictureOperation>(command.settings.operation)) {
    // Each tag carries the command's delay, except a delay reset, whose delay pictureCommandDelay
    // always makes 0.
    case PictureOperation::show: return pictureWatchTag(PictureWatchKind::newPicture, command.delay);
    case PictureOperation::move: return pictureWatchTag(PictureWatchKind::move, command.delay);
    case PictureOperation::erase: return pictureWatchTag(PictureWatchKind::erase, command.delay);
    case PictureOperation::delayReset: return pictureWatchTag(PictureWatchKind::delayReset, 0);
  }
  return {};  // an operation that acts on nothing still names the numbers
}

// Unlike move and erase, the whole number range goes to the show functions, not only numbers that
// already hold a picture.
void show(const EventInterpreter& interpreter, const PictureCommandValues& command, ResolvedArguments& values) {
  const PictureCommandSettings& s = command.settings;
  const int32_t first = command.numbers.first, last = command.numbers.last;
  const int32_t blendWord = pictureBlendWord(s);
  const int32_t keep = kPictureKeepValue;
  const EventCommand& stored = *interpreter.currentCommand;
  // A source outside the five enum values shows nothing.
  switch (static_cast<PictureSource>(s.source)) {
    case PictureSource::file:
    case PictureSource::fileNamedByVariable: {
      const std::string name = pictureShowSource(interpreter, stored, s.source);
      if (s.fourCorners) {
        const CornerArguments c = cornersOf(values);
        // keep stands where a plain show passes zoom x, zoom y and the angle (element 11), so a
        // four-corner show leaves those three unchanged.
        showPictureRangeFree(first, last, name, values[4], values[5], c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4,
                             values[6], values[7], blendWord, values[3], keep, keep, keep, s.anchor, command.color,
                             command.delay, s.relative);
      } else {
        showPictureRange(first, last, name, values[4], values[5], values[8], values[9], values[6], values[7],
                         blendWord, values[3], command.zoom.x, command.zoom.y, values[11], s.anchor, command.color,
                         command.delay, s.relative, kImageShow);
      }
      return;
    }
    case PictureSource::text: {
      // The text form takes no elements 4 and 5, unlike the file and window forms.
      const std::string text = pictureShowSource(interpreter, stored, s.source);
      showPictureRangeText(first, last, text, values[8], values[9], values[6], values[7], blendWord, values[3],
                           command.zoom.x, command.zoom.y, values[11], s.anchor, command.color, command.delay,
                           s.relative);
      return;
    }
    case PictureSource::window:
    case PictureSource::windowNamedByVariable: {
      const std::string name = pictureShowSource(interpreter, stored, s.source);
      showPictureRange(first, last, name, values[4], values[5], values[8], values[9], values[6], values[7],
                       blendWord, values[3], command.zoom.x, command.zoom.y, values[11], s.anchor, command.color,
                       command.delay, s.relative, kWindowShow);
      return;
    }
  }
}

// Calls `act` on every existing picture numbered first..last, in list
// order; numbers without a picture are skipped without being visited.
// Each picture past the first is a step of the frame.
template <class Act>
void forExistingPictures(const PictureNumberRange& numbers, Act act) {
  int32_t position = 0;
  // findPicture sets position, the list index where the walk starts.
  findPicture(numbers.first, position);
  bool first = true;
  for (size_t i = static_cast<size_t>(position); i < pictureList.pictures.size(); ++i) {
    Picture& picture = pictureList.pictures[i];
    // Breaking on the first number past last relies on the list being in number order.
    if (picture.number > numbers.last) break;
    if (picture.number < numbers.first) continue;
    // The budget is checked only from the second picture on, so each call acts on at least one
    // existing picture in the range.
    if (!first && rangeStepBudgetSpent()) break;
    first = false;
    act(picture);
  }
}

// Records the map, map event, common event and line running now, so each moved picture names the
// command that last moved it.
void stampMoveOrigin(Picture& picture) {
  picture.moveOriginMap = mapState.mapId;
  picture.moveOriginEvent = currentMapEventId;
  picture.moveOriginCommon = currentCommonEventId;
  picture.moveOriginLine = currentLine;
}

// Moves take the bare blend index. The +256 and +512 additions of pictureBlendWord apply only to
// shows.
void move(const PictureCommandValues& command, ResolvedArguments& values) {
  const PictureCommandSettings& s = command.settings;
  const int32_t keep = kPictureKeepValue;
  if (s.fourCorners) {
    const CornerArguments c = cornersOf(values);
    // Read once, before the walk, so every picture in the range gets the same values.
    const int32_t pattern = values[6], opacity = values[7], time = values[3];
    forExistingPictures(command.numbers, [&](Picture& picture) {
      movePictureFree(picture, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, pattern, opacity, s.blendIndex, time,
                      keep, keep, keep, command.color, command.delay, s.relative);
      stampMoveOrigin(picture);
    });
    return;
  }
  const int32_t x = values[8], y = values[9], pattern = values[6], opacity = values[7], time = values[3];
  const int32_t angle = values[11];
  forExistingPictures(command.numbers, [&](Picture& picture) {
    movePicture(picture, x, y, pattern, opacity, s.blendIndex, time, command.zoom.x, command.zoom.y, angle,
                command.color, command.delay, s.relative);
    stampMoveOrigin(picture);
  });
}

void erase(const PictureCommandValues& command, ResolvedArguments& values) {
  // Element 3 is the erase time; its delay came from element 4 through pictureCommandDelay.
  const int32_t time = values[3];
  forExistingPictures(command.numbers, [&](Picture& picture) {
    erasePicture(picture, time, command.delay, kPictureKeepColorBit);
  });
}

}  // namespace

bool cmdPicture(EventInterpreter& interpreter) {
  ResolvedArguments values(interpreter, *interpreter.currentCommand);
  // Every element but the settings, the string variable's code and the
  // colour word, in element order.
  values.resolveInOrder({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
  PictureCommandValues command;
  command.settings = decodePictureSettings(values.stored(1));
  const int32_t operation = command.settings.operation;
  // Only shows and moves read colour and zoom; the other operations keep the defaults of
  // PictureCommandValues.
  if (operation == static_cast<int32_t>(PictureOperation::show) ||
      operation == static_cast<int32_t>(PictureOperation::move)) {
    command.color = pictureCommandColor(values);
    command.zoom = pictureCommandZoom(command.settings.zoomMode, values);
  }
  command.delay = pictureCommandDelay(operation, values);
  command.numbers = pictureCommandRange(command.settings, values);

  // The watch lines are written before acting, even for an operation outside the enum, which gets
  // an empty tag.
  writePictureWatchLines(command.numbers.first, command.numbers.last, watchTag(command));
  switch (static_cast<PictureOperation>(operation)) {
    case PictureOperation::show: show(interpreter, command, values); break;
    case PictureOperation::move: move(command, values); break;
    case PictureOperation::erase: erase(command, values); break;
    case PictureOperation::delayReset: clearPictureDelays(command.numbers.first, command.numbers.last); break;
  }
  // Runs after every operation, including one that acted on nothing.
  endScriptForRefusedPictureRoom(interpreter);
  return true;
}
