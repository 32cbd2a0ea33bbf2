#pragma once
// The picture list of test play (F7): every picture with its position,
// size, source, look and the events that last showed and moved it, page by
// page over the frozen game; with Shift or the middle button held on
// opening, only the pictures under the mouse. Outside test play it returns
// at once.

#include <cstdint>

struct InputState;

void showPictureListScreen();

// The page last shown, kept between openings.
extern int32_t pictureListPage;

// What one poll of the list's loop asks for.
enum class PictureListAction { Stay, NextPage, PreviousPage, LeaveFromStart, LeaveHere };

struct PictureListHolds {
  int forward = 0;   // polls decide, the left button or down were held
  int backward = 0;  // polls up was held
};

// Decides from one poll: down, the wheel toward the user, decide or a click
// turn to the next page (decide and the click leave from the last page,
// to start at the first next time); up or the wheel away turn back; Ctrl,
// cancel or the right button leave keeping the page. Holding for more than
// 12 polls repeats.
PictureListAction decidePictureListAction(const InputState& input, PictureListHolds& holds, int32_t count,
                                          int32_t page, int32_t perPage);
