#pragma once
// Copies of the drawing target into graphs and soft images (pixel buffers
// kept apart from the graphs, so captures outlive kitDeleteAllGraphs), and
// PNG / JPEG files written from graphs and the target.

#include <cstdint>
#include <string>

// Copies [x1, x2) x [y1, y2) of the current target into the graph's
// top-left corner (clipped to both).
int kitCopyScreenToGraph(int x1, int y1, int x2, int y2, int32_t graph, int useClientArea = 1);

int32_t kitMakeSoftImage(int width, int height);
// A soft image holding the current target, as kitMakeSoftImage then
// kitCopyScreenToSoftImage of the whole image would leave it.
int32_t kitMakeSoftImageOfScreen(int width, int height);
int kitCopyScreenToSoftImage(int x1, int y1, int x2, int y2, int32_t softImage);
// The graph shares the image's pixels until either is written (then the
// image takes a copy of its own) when it is the only graph made from it
// and they are opaque; otherwise it gets a copy at once.
int32_t kitCreateGraphFromSoftImage(int32_t softImage);
// Whether a graph shares the image's pixels now.
bool kitSoftImageSharesPixels(int32_t softImage);
int kitDeleteSoftImage(int32_t softImage);
int kitDeleteAllSoftImages();
uint32_t kitGetSoftImagePixel(int32_t softImage, int x, int y);

// [x1, x2) x [y1, y2) of a graph (-2: the back buffer) as a PNG file;
// graphs with alpha keep it.
int kitSaveGraphPng(int32_t graph, int x1, int y1, int x2, int y2, const std::string& path,
                    int compressionLevel = 6);
// [x1, x2) x [y1, y2) of the current target as a JPEG file; quality 1..100,
// sample2x1 halves the colour resolution horizontally.
int kitSaveScreenJpeg(int x1, int y1, int x2, int y2, const std::string& path, int quality = 80,
                      int sample2x1 = 0);
