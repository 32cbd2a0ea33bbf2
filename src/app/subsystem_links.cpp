#include "app/subsystem_links.h"

#include "app/error_report_screen.h"
#include "app/debug_window.h"
#include "app/extended_command.h"
#include "app/shutdown.h"
#include "app/title_pass.h"
#include "interpreter/interpreter_links.h"
#include "interpreter/interpreter_services.h"
#include "media/media_links.h"
#include "net/download_command.h"
#include "pictures/picture_links.h"
#include "state/game_state_links.h"
#include "world/world_links.h"

void installSubsystemLinks() {
  installErrorReportScreen();
  installMediaLinks();
  installInterpreterLinks();
  installWorldLinks();
  installPictureLinks();
  installNetLinks();
  installExtendedCommand();
  gameStateLinks.reloadAllGraphics = reloadAllGraphics;
  interpreterServices.debugWindowOpen = isDebugWindowOpen;
  interpreterServices.debugLogChanged = [] { debugLogChanged = 1; };
  interpreterServices.endProgram = [] { shutDown(0); };
}
