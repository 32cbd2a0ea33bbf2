#include "state/save_to_slot.h"

#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "i18n/translate.h"
#include "state/replay_recorder.h"
#include "state/save_file.h"
#include "state/save_file_names.h"

bool saveToSlot(int32_t slot, const std::string& prefix) {
  if (replayPlayback != 0) return true;
  if (slot == 0 && (prefix.find(':') != std::string::npos || prefix.find("..") != std::string::npos)) {
    if (testPlay != 0) {
      reportError(true,
                  translateUtf8(u"[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                  translateUtf8(u"ゲームフォルダ外部にはファイル出力できません。"), formatProcessingLocation());
    }
    return false;
  }
  std::string path;
  if (!saveFilePath(prefix, slot, path)) return false;

  SaveSnapshot& snapshot = saveManager.snapshots[path];
  snapshot.variables = variableStore;
  snapshot.systemState = systemState;
  snapshot.parts = copyLiveSavedParts();
  snapshot.database = changeableDatabase;
  snapshot.relink();
  systemState.lastSaveSlot = slot;
  return writeSaveFile(saveManager, true, path);
}
