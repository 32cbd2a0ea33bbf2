#include "pictures/picture_command_sources.h"

#include "core/embedded_blocks.h"
#include "core/text_helpers.h"
#include "interpreter/command_arguments.h"
#include "media/control_code_expansion.h"
#include "pictures/picture_command_settings.h"

namespace {

// The code names a string variable, so it is not resolved as a number
// first: reading a text location as a number gives -1.
std::string namedByVariable(const EventInterpreter& interpreter, const EventCommand& command) {
  return restoreEscapedCodes(resolveStringArgument(interpreter, argumentAt(command, 12)));
}

}  // namespace

std::string pictureShowSource(const EventInterpreter& interpreter, const EventCommand& command, int32_t source) {
  switch (static_cast<PictureSource>(source)) {
    case PictureSource::file:
    case PictureSource::window: return textAt(command, 0);
    case PictureSource::fileNamedByVariable: return replaceAll(namedByVariable(interpreter, command), "\n", "\\n");
    case PictureSource::windowNamedByVariable: return namedByVariable(interpreter, command);
    case PictureSource::text:
      return expandControlCodes(textAt(command, 0), interpreter.mapEventId, interpreter.commonEventIndex,
                                interpreter.mapId, false);
  }
  return {};
}
