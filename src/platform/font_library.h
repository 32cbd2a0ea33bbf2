#pragma once
// The FreeType side of the font layer: one library for the process and the
// faces opened from font files, shared by every font made from them.

#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

// A face inside a font file (collections hold several).
struct KitFontFile {
  std::string path;
  int index = 0;
  bool operator==(const KitFontFile&) const = default;
};

// The process's FreeType library, or null when FreeType cannot start.
FT_Library kitFreeTypeLibrary();

using KitFaceRef = std::shared_ptr<FT_FaceRec_>;
// Opens a face, or returns the one already open for the same file and
// index. Null when the file is no readable font.
KitFaceRef kitOpenFace(const KitFontFile& file);
// Forgets the shared faces of a file (after its removal); fonts made from
// it keep their face until they are deleted.
void kitForgetFaces(const std::string& path);
