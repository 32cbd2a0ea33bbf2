/*
 * Keeps one installed reader in a function-local static and forwards reads to it, answering as for
 * a missing picture while none is installed.
 */
#include "world/picture_property_reader.h"

namespace {

PicturePropertyReader& installedReader() {
  static PicturePropertyReader reader = nullptr;
  return reader;
}

}  // namespace

void setPicturePropertyReader(PicturePropertyReader reader) { installedReader() = reader; }

int32_t readPictureProperty(int32_t number, int32_t property) {
  if (installedReader()) return installedReader()(number, property);
  return property == 9 ? 0 : -1;
}
