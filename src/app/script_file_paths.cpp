/*
 * Gatekeeper for file paths that come from scripts: only the strict-level check decides, and every
 * refusal is reported before false is returned.
 */
#include "app/script_file_paths.h"

#include "core/error_report.h"
#include "core/path_helpers.h"
#include "core/processing_location.h"
#include "i18n/translate.h"

bool acceptScriptPath(const std::string& path) {
  if (isSafeGamePath(path, 1)) return true;
  reportError(true, translateUtf8(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), path,
              formatProcessingLocation());
  return false;
}
