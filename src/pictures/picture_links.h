#pragma once
// Joins the pictures to the subsystems below them: the picture list is a
// part of every save, and "\pic[n]" in texts reads a picture's text.

void installPictureLinks();
