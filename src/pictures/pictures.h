#pragma once
// What the rest of the program uses of the pictures: the picture list, the
// image cache with the text code's lookup, drawing one picture, the mask
// screen, moves and erases, the per-frame calls and the watched picture
// numbers.

#include <cstdint>
#include <set>

#include "pictures/mask_screen_record.h"
#include "pictures/picture_draw.h"
#include "pictures/picture_erase.h"
#include "pictures/picture_frame.h"
#include "pictures/picture_reload.h"
#include "pictures/picture_image_cache.h"
#include "pictures/picture_delay_queue.h"
#include "pictures/picture_list.h"
#include "pictures/picture_move.h"
#include "pictures/picture_ranges.h"
#include "pictures/picture_text.h"

// The picture numbers whose commands the debug log shows, filled by the
// debug-text command. One set under both of its names.
extern std::set<int32_t>& pictureWatchNumbers;
extern std::set<int32_t>& watchedPictureNumbers;
