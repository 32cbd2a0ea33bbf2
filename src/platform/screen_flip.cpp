// Presenting the back buffer; kept apart from the compositor so that code
// which never presents (tests, tools) links without the window layer.
#include "platform/draw_batch.h"
#include "platform/draw_state.h"
#include "platform/pixels.h"
#include "platform/window.h"

int kitFlipScreen() {
  KitPixels& p = kitBackBufferPixels();
  kitPresentFrame(p.data.data(), p.width, p.height, p.width, kitGetFullScreenScaling() == 1);
  kitEndDrawFrame();
  return 0;
}
