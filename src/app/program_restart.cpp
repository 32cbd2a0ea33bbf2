#include "app/program_restart.h"

#include "app/shutdown.h"
#include "core/globals.h"
#include "i18n/translate.h"
#include "platform/system.h"

namespace {
InstanceStarter instanceStarter = kitStartNewInstance;
}

void setInstanceStarter(InstanceStarter starter) { instanceStarter = starter ? starter : kitStartNewInstance; }

void restartProgram() {
  // The arguments are copied first: nothing of the shutdown may change what
  // the new copy is told.
  const std::vector<std::string> arguments = commandLine;
  releaseForShutdown();
  if (instanceStarter(arguments) != 0) {
    kitShowMessageBox(translateUtf8(u"起動エラー"), translateUtf8(u"ゲームを再起動できませんでした。"),
                      KitMessageBoxKind::Error);
    endProgram(1);
  }
  endProgram(0);
}
