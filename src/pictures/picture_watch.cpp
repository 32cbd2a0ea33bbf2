#include "pictures/picture_watch.h"

#include "core/globals.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/debug_log.h"
#include "interpreter/interpreter_services.h"
#include "pictures/pictures.h"

std::set<int32_t>& pictureWatchNumbers = watchedPictures;
std::set<int32_t>& watchedPictureNumbers = watchedPictures;

std::string logPictureWatch(const Picture& picture, PictureWatchKind kind) {
  if (!debugWindowIsOpen() || watchedPictureNumbers.empty()) return {};
  if (!watchedPictureNumbers.contains(picture.number)) return {};
  const char16_t* name = kind == PictureWatchKind::move    ? u"Move"
                         : kind == PictureWatchKind::erase ? u"Delete"
                                                           : u"New";
  const std::string label = std::string(translateUtf8(name)) + "/" + translateUtf8(u"D");
  return formatMessage(translateUtf8(u"# PictureWatch=> %d <%s>"), picture.number, label) + "\r\n    " +
         debugLogLocation();
}
