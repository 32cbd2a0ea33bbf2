/*
 * Wires the subsystems' callback tables to higher-level functions. Each area first installs its
 * own links; the remaining single slots in the game-state, interpreter and map-draw tables are
 * then filled here with app, debug-window, picture and shutdown functions.
 */
#include "app/subsystem_links.h"

#include "app/error_report_screen.h"
#include "app/debug_window.h"
#include "app/extended_command.h"
#include "app/shutdown.h"
#include "app/title_pass.h"
#include "core/exit_status.h"
#include "interpreter/interpreter_links.h"
#include "interpreter/interpreter_services.h"
#include "media/media_links.h"
#include "net/download_command.h"
#include "pictures/mask_screen_record.h"
#include "pictures/picture_draw.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_links.h"
#include "state/game_state_links.h"
#include "world/map_draw_links.h"
#include "world/world_links.h"

void installSubsystemLinks() {
  installErrorReportScreen();
  installMediaLinks();
  installInterpreterLinks();
  installWorldLinks();
  installPictureLinks();
  installNetLinks();
  installExtendedCommand();
  // The game state reaches the full graphics reload through this slot, so a window-size or
  // screen-mode change can rebuild every image.
  gameStateLinks.reloadAllGraphics = reloadAllGraphics;
  interpreterServices.debugWindowOpen = isDebugWindowOpen;
  interpreterServices.debugLogChanged = [] { debugLogChanged = 1; };
  interpreterServices.endProgram = [] { shutDown(0); };
  mapDrawLinks.maskScreenInUse = [] { return maskScreen.created == 1; };
  mapDrawLinks.drawPictureLayer = [](int32_t layer) { drawPictureLayer(layer); };
  mapDrawLinks.pictureSampling = defaultDrawFilter;
  // A map-level end with code 0 ends normally; any other code ends with the error exit status.
  mapDrawLinks.endProgram = [](int exitCode) { shutDown(exitCode == 0 ? kExitNormal : errorExitStatus()); };
}
