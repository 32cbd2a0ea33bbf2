#include "core/screen_geometry.h"
#include "platform/capture.h"
#include "platform/handles.h"
#include "state/system_state.h"

int32_t SystemState::captureScreen(int32_t kind) {
  if (kind != 1 && kind != 2) return 0;
  SoftImageHandle& image = kind == 1 ? mapCaptureImage : screenCaptureImage;
  int32_t& graph = kind == 1 ? mapCapture : screenCapture;
  int32_t& requested = kind == 1 ? mapCaptureRequested : screenCaptureRequested;
  int32_t& capturedThisFrame = kind == 1 ? mapCapturedThisFrame : screenCapturedThisFrame;

  if (!(graph == -1 || (requested == 1 && capturedThisFrame == 0))) return 0;
  // The old graph goes first: while it lives it borrows the soft image's
  // pixels, and writing them would cost the image a copy.
  if (graph != -1) kitReleaseHandle(graph);
  // The soft image outlives the graph, so that the capture graph can be
  // made again after graphics are lost.
  if (image.get() == -1)
    image.adopt(kitMakeSoftImageOfScreen(screenWidth, screenHeight));
  else
    kitCopyScreenToSoftImage(0, 0, screenWidth, screenHeight, image.get());
  graph = kitCreateGraphFromSoftImage(image.get());
  requested = 0;
  capturedThisFrame = 1;
  return 1;
}
