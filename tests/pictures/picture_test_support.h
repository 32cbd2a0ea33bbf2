#pragma once
// Pictures over a temporary game folder: images written by the test, every
// error report and every image-file read recorded, and the list, the image
// cache and the release candidates emptied around each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/globals.h"
#include "data/file_layer.h"
#include "media/game_folder_support.h"
#include "pictures/pictures.h"
#include "pictures/picture_sources.h"
#include "platform/graph.h"
#include "state/system_state.h"

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports().clear();
    reads().clear();
    setErrorReportHook([](const std::string& a, const std::string& b, const std::string& c) {
      reports().push_back({a, b, c});
    });
    kitSetFileReader([](const std::string& path, std::vector<uint8_t>& out) {
      reads().push_back(path);
      return fileReadWhole(path, out);
    });
    resetAll();
  }
  void TearDown() override {
    resetAll();
    kitSetFileReader({});
    setErrorReportHook(nullptr);
    testPlay = 0;
  }
  static void resetAll() {
    clearPictures(pictureList, 1);
    pictureList = PictureList();
    releaseCandidates.clear();
    releaseCandidateNumbers.clear();
  }

  struct Report {
    std::string line1, line2, line3;
  };
  static std::vector<Report>& reports() {
    static std::vector<Report> list;
    return list;
  }
  static std::vector<std::string>& reads() {
    static std::vector<std::string> list;
    return list;
  }

  // Puts a picture with this number into the live list (kept sorted).
  static Picture& addPicture(int32_t number, const std::string& source = {}) {
    int32_t position = 0;
    findPicture(number, position);
    Picture picture;
    picture.number = number;
    picture.sourceName = source;
    auto at = pictureList.pictures.insert(pictureList.pictures.begin() + position, std::move(picture));
    pictureList.rebuildPictureIndex();
    return *at;
  }
  static Picture& pictureNumbered(int32_t number) {
    for (Picture& p : pictureList.pictures)
      if (p.number == number) return p;
    ADD_FAILURE() << "no picture " << number;
    return pictureList.pictures.front();
  }
  // Shows the source the way the show set-up will: the old name becomes a
  // release candidate, the new one is withdrawn.
  static bool show(Picture& picture, const std::string& source, int32_t across = 1, int32_t down = 1) {
    if (!picture.sourceName.empty() && picture.sourceName != source) {
      releaseCandidates[picture.sourceName] = 1;
      releaseCandidateNumbers[picture.sourceName] = picture.number;
    }
    picture.sourceName = source;
    const bool loaded = loadPictureSource(picture, across, down, source);
    releaseCandidates.erase(source);
    return loaded;
  }
  static size_t rowsNamed(const std::string& name) {
    size_t count = 0;
    for (const std::string& row : pictureImageCache.imageName) count += row == name;
    return count;
  }
  static int widthOf(int32_t graph) {
    int w = 0, h = 0;
    return kitGetGraphSize(graph, &w, &h) == 0 ? w : -1;
  }

  GameFolder folder_;
};
