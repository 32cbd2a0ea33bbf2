#pragma once
// Graphs: images held by the kit under handles. Loading reads through a
// file-read callback so the game's file layer (archives, case-insensitive
// names) serves every image; by default plain files are read.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct KitPixels;

using KitFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& out)>;

// Replaces the reader used by kitLoadGraph, kitReloadGraph, kitLoadMask and
// kitLoadRuleGraph; an empty function restores plain-file reading.
void kitSetFileReader(KitFileReader reader);
bool kitReadGraphicsFile(const std::string& path, std::vector<uint8_t>& out);

// -1 when the file is missing, damaged, of an unknown format or too large.
int32_t kitLoadGraph(const std::string& path, int notUse3D = 0);
// alphaBytes, when given, is a second image file whose blue channel becomes
// the alpha of the first.
int32_t kitCreateGraphFromMemory(const void* bytes, size_t size, const void* alphaBytes = nullptr,
                                 size_t alphaSize = 0, int textureFlag = 1, int reverse = 0);
// Refill an existing graph, keeping its handle and every view derived from
// it. 0 on success; on failure the graph keeps its old pixels.
int kitRecreateGraphFromMemory(const void* bytes, size_t size, int32_t graph, const void* alphaBytes = nullptr,
                               size_t alphaSize = 0, int textureFlag = 1, int reverse = 0);
int kitReloadGraph(const std::string& path, int32_t graph, int reverse = 0);

// A graph viewing the rectangle (x, y, width, height) of another; it shares
// the pixels, so it follows refills of its source. -1 when the rectangle
// does not lie inside the source.
int32_t kitDeriveGraph(int x, int y, int width, int height, int32_t source);

int kitGetGraphSize(int32_t graph, int* width, int* height);
int kitGetGraphCount();
// Pixels held by the drawable graphs alive now (their own stores, not the
// views cut from them): what drawn copies of images cost in memory.
int64_t kitDrawableGraphPixels();
// Releases every graph. When the drawing target was one, it goes back to
// the back buffer.
int kitDeleteAllGraphs(int logOut = 0);

// An empty opaque graph (black), for copies of the screen.
int32_t kitMakeGraph(int width, int height, int notUse3D = 0);
// A graph that can be drawn into; with alpha it starts transparent,
// without it black.
int32_t kitMakeDrawableGraph(int width, int height, int withAlpha);
// For tests: the next `count` drawable graphs are refused (-1), as a
// device out of room for render targets would refuse them.
void kitFailDrawableGraphs(int count);

// A graph holding the given pixels (0xAARRGGBB rows packed).
int32_t kitCreateGraphFromPixels(const uint32_t* pixels, int width, int height, bool withAlpha);
// A graph over a store held elsewhere too (its pixels are not copied).
int32_t kitCreateGraphOfStore(std::shared_ptr<KitPixels> store, bool withAlpha);
