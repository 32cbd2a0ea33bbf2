#pragma once
// Joins the pictures to the game state below them: the picture list is a
// part of every save.

void installPictureLinks();
