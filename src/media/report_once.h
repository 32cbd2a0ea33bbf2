#pragma once
// Texts are laid out and drawn every frame, so a problem met while drawing
// would otherwise be reported every frame, each report holding the game
// until the player answers. These reports go out once per cause; the causes
// are forgotten when a game starts afresh (the default font is chosen
// again at every title/reset pass and load).

#include <string>
#include <string_view>

// True the first time `cause` is passed since the causes were last
// forgotten; the caller reports only then.
bool firstReportOf(std::string_view cause);
void forgetReportedCauses();
