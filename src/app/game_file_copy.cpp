#include "app/game_file_copy.h"

#include <cstdint>
#include <vector>

#include "app/script_file_paths.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "platform/files.h"

bool copyFileSafely(const std::string& source, const std::string& destination) {
  std::vector<uint8_t> bytes;
  // The whole source is read before the destination is touched, which is
  // what keeps a copy onto itself intact.
  if (!kitReadWholeFile(source, bytes)) return false;
  return kitWriteFileSafely(destination, bytes);
}

void copyFileByScript(const std::string& text) {
  const size_t arrows = text.find(">>");
  if (arrows == std::string::npos) {
    // Fixed English in every language, as games have always shown it.
    reportError(true, "[Copy Error] Not found \">>\"", formatProcessingLocation(), "");
    return;
  }
  const std::string source = pathFromScriptText(text.substr(0, arrows));
  const std::string destination = pathFromScriptText(text.substr(arrows + 2));
  if (!acceptScriptPath(source) || !acceptScriptPath(destination)) return;
  if (source.empty() || destination.empty()) return;
  copyFileSafely(exeFolder + source, exeFolder + destination);
}
