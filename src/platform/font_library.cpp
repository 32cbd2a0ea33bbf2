#include "platform/font_library.h"

#include <map>
#include <utility>

FT_Library kitFreeTypeLibrary() {
  // Never released: faces and sizes live in handles and statics whose
  // destruction order at exit is not ours to choose, and each of them
  // needs the library while it goes.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

namespace {

std::map<std::pair<std::string, int>, std::weak_ptr<FT_FaceRec_>>& openFaces() {
  static auto* faces = new std::map<std::pair<std::string, int>, std::weak_ptr<FT_FaceRec_>>();
  return *faces;
}

}  // namespace

KitFaceRef kitOpenFace(const KitFontFile& file) {
  FT_Library lib = kitFreeTypeLibrary();
  if (!lib || file.path.empty() || file.index < 0) return nullptr;
  auto key = std::make_pair(file.path, file.index);
  auto& faces = openFaces();
  if (auto it = faces.find(key); it != faces.end()) {
    if (KitFaceRef live = it->second.lock()) return live;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0 || !face) return nullptr;
  if (!FT_IS_SCALABLE(face)) {
    // Bitmap-only faces cannot give the sizes and edges the kit asks for.
    FT_Done_Face(face);
    return nullptr;
  }
  KitFaceRef ref(face, [](FT_Face f) { FT_Done_Face(f); });
  faces[key] = ref;
  return ref;
}

void kitForgetFaces(const std::string& path) {
  auto& faces = openFaces();
  for (auto it = faces.begin(); it != faces.end();) {
    if (it->first.first == path)
      it = faces.erase(it);
    else
      ++it;
  }
}
