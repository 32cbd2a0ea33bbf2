#pragma once
// Joins the pictures to the subsystems below them: the picture list is a
// part of every save, "\pic[n]" in texts reads a picture's text, and the
// variable operation reads pictures' properties, and the picture and
// effect commands join the dispatcher's table.

void installPictureLinks();
