#pragma once
// The map scene's reads of the graphic registry: every index and element
// is checked, so an entry the registry lacks (a failed load, a registry
// emptied since) reads as none.

#include <cstdint>
#include <string>
#include <vector>

// Registers `name` (LoadGraphic) and returns its entry, or -1 when it
// failed or the name is empty. Every image of the map (tiles, characters,
// overlays, shadows, panorama, fog) loads here: a name that would leave the
// game folder (absolute, or with "..") loads nothing and is reported as a
// missing image.
int32_t loadRegistryGraphic(int32_t a, int32_t b, int32_t splitMode, const std::string& name);
// Number of handles of an entry (the whole image and its cells), 0 for none.
int32_t registryElementCount(int32_t index);
// A handle of an entry: 0 the whole image, k the k-th cell; -1 for none.
int32_t registryElement(int32_t index, int32_t element);
// The size of an entry's whole image; false when there is none.
bool registryImageSize(int32_t index, int32_t& width, int32_t& height);

// The registry index of a loaded name, -1 when it is not registered.
int32_t registryIndexOf(const std::string& name);

// The handles of a registry entry (the whole image, then its cells), or
// null for an index the registry does not hold.
const std::vector<int32_t>* registryCells(int32_t index);
