#pragma once
// Filters on a picture's image: hue, saturation and brightness (turned or
// set), Gaussian blur, inversion and levels. The kit filters a graph in
// place, and a picture's image is shared through the image cache with
// every picture of the same file, so a filtered picture first gets a
// private copy and every filter acts on that copy, in list order.
//
// Ownership: while a copy stands in, `originalGraphHandle` and
// `originalCellHandles` keep the unfiltered image (a cache row's graph and
// cells, or a capture). Only the copy and the cells cut from it are ever
// released here; the unfiltered image never is.
//
// The list itself (`filters`) is what saves keep and what is applied again
// whenever the image is made anew, so it is kept even when no copy could
// be made (a refused drawable graph): the picture then shows its unfiltered
// image until the next re-application succeeds.

#include <cstdint>

#include "pictures/picture.h"

// Kinds of filter entries; 4 is never made and, like any kind past 5,
// applies nothing.
inline constexpr int32_t kFilterHsb = 0;
inline constexpr int32_t kFilterHsbAbsolute = 1;
inline constexpr int32_t kFilterGauss = 2;
inline constexpr int32_t kFilterInvert = 3;
inline constexpr int32_t kFilterLevel = 5;

// What one entry asks of kitFilterGraph; `applies` is false for an entry
// that does nothing (an empty one, or an unknown kind). Missing values of a
// short entry (a save may store fewer) read as 0.
struct PictureFilterCall {
  bool applies = false;
  int type = 0;
  int p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
};
PictureFilterCall pictureFilterCall(const PictureFilter& filter);

// The pixels all drawable graphs together may hold before a private copy
// is refused (1 GiB of 32-bit pixels): a filter over a wide range of
// pictures sharing one large image must not take the process down.
inline constexpr int64_t kMostFilterCopyPixels = int64_t{1} << 28;
// For tests: a smaller room, so a limit can be reached with small images.
void setFilterCopyPixelLimit(int64_t pixels);

// A copy is refused, with the report a show gives, when it would take the
// kit to its graph limit or the drawn images past their pixel room. While
// one of these lives the refusals of one command are reported once (a
// filter over a range, copies onto a range), or not at all when quiet (a
// save being read, where a picture without room shows unfiltered).
class FilterCopyReports {
 public:
  explicit FilterCopyReports(bool quiet = false);
  ~FilterCopyReports();
  FilterCopyReports(const FilterCopyReports&) = delete;
  FilterCopyReports& operator=(const FilterCopyReports&) = delete;
};

// Makes the private copy and cuts its cells, unless there is one already
// or the picture has no image to copy. When there is no room, or the kit
// refuses the drawable graph, the picture is left on its unfiltered image.
void makeFilterCopy(Picture& picture);

// Applies one entry to the private copy, making the copy first; nothing for
// shapes and texts, nor when no copy could be made.
void applyPictureFilter(Picture& picture, const PictureFilter& filter);

// Releases the private copy with its cells and puts the unfiltered image
// back, then empties the filter list (a new show, the end of an erase).
void releaseFilterCopy(Picture& picture);

// Releases the private copy with its cells and puts the unfiltered image
// back, keeping the list: for code that makes the image anew and then
// calls reapplyPictureFilters.
void detachFilterCopy(Picture& picture);
// Applies the whole list again, in order, onto the current image.
void reapplyPictureFilters(Picture& picture);

// A filter effect (codes 21-24 and 26) on one picture: refused for text,
// shape and movie pictures; otherwise appended to the list and applied.
void addPictureFilter(Picture& picture, PictureFilter filter);

// The effect that drops every filter and shows the unfiltered image again.
void resplitPictureFilters(Picture& picture);
