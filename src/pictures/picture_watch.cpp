/*
 * Builds and writes the debug-log lines that report commands on watched picture numbers.
 * pictureWatchTag and logPictureWatch make the tag, pictureWatchLine adds the number and where the
 * running command is, and the two write functions append to the log and then tell the window. All
 * of them read one set of watched numbers, and none writes while the debug window is closed.
 */
#include "pictures/picture_watch.h"

#include "core/globals.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/debug_log.h"
#include "interpreter/interpreter_services.h"
#include "pictures/pictures.h"

// Both names are references to the same set, so a number added under one is seen under the other.
std::set<int32_t>& pictureWatchNumbers = watchedPictures;
std::set<int32_t>& watchedPictureNumbers = watchedPictures;

namespace {

// The name before translation; a value outside the enum reads as "New".
const char16_t* kindName(PictureWatchKind kind) {
  switch (kind) {
    case PictureWatchKind::newPicture: return u"New";
    case PictureWatchKind::move: return u"Move";
    case PictureWatchKind::erase: return u"Delete";
    case PictureWatchKind::delayReset: return u"Delay Reset";
    case PictureWatchKind::effect: return u"Effect";
  }
  return u"New";
}

// Delay reset and effect never show a delay, whatever number they are given.
bool delayShowsInTag(PictureWatchKind kind) {
  return kind == PictureWatchKind::newPicture || kind == PictureWatchKind::move || kind == PictureWatchKind::erase;
}

}  // namespace

std::string pictureWatchLine(int32_t number, const std::string& tag) {
  return formatMessage(translateUtf8(u"# PictureWatch=> %d <%s>"), number, tag) + "\r\n    " + debugLogLocation();
}

std::string pictureWatchTag(PictureWatchKind kind, int32_t delay) {
  std::string tag = translateUtf8(kindName(kind));
  // A move with delay 5 gives "Move(D5)", and with delay 0 just "Move".
  if (delayShowsInTag(kind) && delay >= 1) tag += "(" + std::string(translateUtf8(u"D")) + std::to_string(delay) + ")";
  return tag;
}

std::string logPictureWatch(const Picture& picture, PictureWatchKind kind) {
  if (!debugWindowIsOpen() || watchedPictureNumbers.empty()) return {};
  if (!watchedPictureNumbers.contains(picture.number)) return {};
  // A queued command's tag has no delay number, for example "Move/D".
  return pictureWatchLine(picture.number, std::string(translateUtf8(kindName(kind))) + "/" + translateUtf8(u"D"));
}

void writePictureWatchLines(int32_t first, int32_t last, const std::string& tag) {
  if (!debugWindowIsOpen() || watchedPictureNumbers.empty()) return;
  bool wrote = false;
  // The search starts at the first watched number not below `first`: with {3, 7, 12} watched and a
  // range of 5..10, only 7 is written.
  for (auto n = watchedPictureNumbers.lower_bound(first); n != watchedPictureNumbers.end() && *n <= last; ++n) {
    appendDebugLogLine(pictureWatchLine(*n, tag));
    wrote = true;
  }
  // The window is told once, after all the lines, and not at all when no number fell in the range.
  if (wrote) noteDebugLogChanged();
}

void writePictureWatchLine(const std::string& line) {
  // logPictureWatch returns an empty line for an unwatched number, so that case writes nothing
  // here.
  if (line.empty() || !debugWindowIsOpen()) return;
  appendDebugLogLine(line);
  noteDebugLogChanged();
}
