#pragma once
// The typewriter of the message and choice windows: how far a window's
// text is revealed each update, and when all of it shows.

#include "media/text_renderer.h"

// Reveals `frameUnit` x speed / 30 more display units unless the text waits
// for a key or a timed wait runs, then counts the timed wait down. A speed
// of 0 or below (or no number) would never finish the text: it shows the
// text at once instead.
void advanceTypewriter(TextRenderer& renderer);

// The drawing pass has revealed every byte of the text.
bool textWhollyShown(const TextRenderer& renderer);
