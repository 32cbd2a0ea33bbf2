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
  // Copied apart and moved in, so the snapshot's texts hold buffers of
  // their own sizes, not the larger ones of what it held before.
  snapshot.variables = VariableStore(variableStore);
  snapshot.variables.heldTextBytes = countHeldTextBytes(snapshot.variables);
  noteCachedTextsChanged(saveManager);
  snapshot.systemState = systemState;
  snapshot.parts = copyLiveSavedParts();
  snapshot.database = changeableDatabase;
  snapshot.relink();
  snapshot.fileHoldsIt = false;
  systemState.lastSaveSlot = slot;
  const bool saved = writeSaveFile(saveManager, true, path);
  // Saves to slot after slot would each keep a whole game in memory.
  trimSaveCache(saveManager, path);
  return saved;
}
