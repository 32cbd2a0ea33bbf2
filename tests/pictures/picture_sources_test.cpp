// Loading a picture's graph and cells from files and capture keywords
// through the shared image cache.

#include <gtest/gtest.h>
#include <unistd.h>

#include "pictures/picture_test_support.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "builder/movie_writer.h"
#include "platform/movie.h"
#include "platform/pixels.h"

namespace {

using PictureSourcesTest = PictureTest;

TEST_F(PictureSourcesTest, PicturesOfOneSourceAndDivisionsShareOneRow) {
  folder_.png("a.png", 16, 8);
  addPicture(1);
  addPicture(2);
  ASSERT_TRUE(loadPictureSource(pictureNumbered(1), 1, 1, "a.png"));
  ASSERT_TRUE(loadPictureSource(pictureNumbered(2), 1, 1, "a.png"));
  // reads() records files read through the kit, so one read shows that the second load was served
  // from the cache.
  EXPECT_EQ(reads().size(), 1u);
  EXPECT_EQ(pictureNumbered(1).graphHandle, pictureNumbered(2).graphHandle);
  EXPECT_EQ(pictureNumbered(1).cellHandles, pictureNumbered(2).cellHandles);
  EXPECT_EQ(pictureImageCache.rowCount(), 1u);

  Picture& three = addPicture(3);
  // Different divisions make a different cache key, so the file is read again. Worked: 16 / 2 = 8
  // and 8 / 2 = 4.
  ASSERT_TRUE(loadPictureSource(three, 2, 2, "a.png"));
  EXPECT_EQ(reads().size(), 2u);
  EXPECT_EQ(pictureImageCache.rowCount(), 2u);
  EXPECT_NE(three.graphHandle, pictureNumbered(1).graphHandle);
  EXPECT_EQ(three.cellHandles.size(), 4u);
  EXPECT_EQ(three.cellWidth, 8);
  EXPECT_EQ(three.cellHeight, 4);

  // Another spelling of the same file is another row.
  ASSERT_TRUE(loadPictureSource(three, 2, 2, "A.png"));
  EXPECT_EQ(pictureImageCache.rowCount(), 3u);
}

TEST_F(PictureSourcesTest, CellsAreCutRowByRowFromTheTopLeft) {
  // Each pixel holds x in bits 8 to 15 and y in bits 0 to 7, so a cell's top-left pixel names the
  // corner it was cut from.
  folder_.png("grid.png", 100, 50, [](int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); });
  Picture& p = addPicture(1);
  p.cellWidth = 5;
  p.cellHeight = 6;
  ASSERT_TRUE(loadPictureSource(p, 3, 2, "grid.png"));
  EXPECT_TRUE(reports().empty());
  ASSERT_EQ(p.cellHandles.size(), 6u);
  // The size set before the load moves into the start size, and the cell size becomes the cut
  // size.
  EXPECT_EQ(p.startCellWidth, 5);
  EXPECT_EQ(p.startCellHeight, 6);
  // Worked: 100 / 3 truncates to 33 and 50 / 2 to 25. The leftover column and row are never part
  // of a cell.
  EXPECT_EQ(p.cellWidth, 33);
  EXPECT_EQ(p.cellHeight, 25);
  EXPECT_EQ(p.imageWidth, 100);
  EXPECT_EQ(p.imageHeight, 50);
  EXPECT_EQ(p.divisionsX, 3);
  EXPECT_EQ(p.divisionsY, 2);
  const int corners[6][2] = {{0, 0}, {33, 0}, {66, 0}, {0, 25}, {33, 25}, {66, 25}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(widthOf(p.cellHandles[i]), 33);
    EXPECT_EQ(kitGetGraphPixel(p.cellHandles[i], 0, 0), 0xFF000000u | uint32_t(corners[i][0]) << 8 | uint32_t(corners[i][1]))
        << i;
  }
  // As many divisions as pixels is allowed.
  ASSERT_TRUE(loadPictureSource(p, 100, 50, "grid.png"));
  // Worked: 100 × 50 divisions give 5000 one-pixel cells, with no report.
  EXPECT_EQ(p.cellHandles.size(), 5000u);
  EXPECT_EQ(p.cellWidth, 1);
  EXPECT_TRUE(reports().empty());
}

TEST_F(PictureSourcesTest, TooManyDivisionsGiveOneCellAlsoOnACacheHit) {
  folder_.png("wide.png", 100, 50);
  for (int load = 0; load < 2; ++load) {
    Picture& p = addPicture(load + 1);
    // 101 divisions exceed the 100-pixel width, so the load falls back to one whole-image cell.
    ASSERT_TRUE(loadPictureSource(p, 101, 1, "wide.png"));
    ASSERT_EQ(p.cellHandles.size(), 1u) << load;
    EXPECT_EQ(widthOf(p.cellHandles[0]), 100);
    EXPECT_EQ(p.cellWidth, 100);
    EXPECT_EQ(p.cellHeight, 50);
    EXPECT_EQ(p.divisionsX, 1) << load;
    EXPECT_EQ(p.divisionsY, 1) << load;
  }
  // Only the first load reports. The cache hit repeats the fallback without reporting again.
  ASSERT_EQ(reports().size(), 1u);  // the second load was a cache hit
  EXPECT_NE(reports()[0].line1.find("101"), std::string::npos);
  EXPECT_NE(reports()[0].line1.find("X=100 Y=50"), std::string::npos);
  EXPECT_EQ(reports()[0].line3, "");
  EXPECT_EQ(pictureImageCache.rowCount(), 1u);
  // The row is keyed by the requested 101 divisions, not the corrected 1, which is why the second
  // request hits.
  EXPECT_EQ(pictureImageCache.divisionsX[0], 101);  // the request stays the key
}

TEST_F(PictureSourcesTest, MissingAndRefusedNamesReportLikeAMissingFile) {
  folder_.png("inside.png", 4, 4);
  folder_.png("../x.png", 4, 4);  // in the game folder, above the data folder
  ::symlink("/etc", (dataPath + "escape").c_str());
  ::symlink(exeFolder.c_str(), (dataPath + "up").c_str());  // leaves the data folder
  struct Case {
    std::string name;
    bool reported;
  };
  // "reported" tells a missing-file report from a silent refusal. The empty name and "<<ERROR>>"
  // fail without a report. Names reaching outside the data folder, even those that resolve back
  // inside such as "sub/../inside.png", are reported like missing files.
  const Case cases[] = {
      {"missing.png", true},  {"", false},         {"<<ERROR>>", false},        {"../x.png", true},
      {"/etc/passwd", true},  {"escape/hosts", true}, {"sub/../inside.png", true},
      {"up/x.png", true},
  };
  for (const Case& c : cases) {
    reports().clear();
    Picture& p = addPicture(1);
    p.graphHandle = 77;
    EXPECT_FALSE(loadPictureSource(p, 1, 1, c.name)) << c.name;
    // A failed load leaves the picture's existing graph handle untouched.
    EXPECT_EQ(p.graphHandle, 77);
    EXPECT_EQ(reports().size(), c.reported ? 1u : 0u) << c.name;
    if (c.reported && !reports().empty()) {
      EXPECT_NE(reports()[0].line2.find(dataPath + c.name), std::string::npos);
    }
    // The copy loader refuses the same names.
    EXPECT_FALSE(loadPictureSourceCopy(p, 1, 1, c.name)) << c.name;
  }
  // No refused or missing name reaches the kit's reader or creates a cache row.
  EXPECT_TRUE(reads().empty());
  EXPECT_EQ(pictureImageCache.rowCount(), 0u);
}

TEST_F(PictureSourcesTest, AFileThatIsNoImageIsReported) {
  folder_.file("bad.png", "not an image");
  folder_.file("empty.png", "");
  // The same report is expected whether or not test play is on, for a non-image file and for an
  // empty one.
  for (uint8_t play : {0, 1}) {
    testPlay = play;
    for (const char* name : {"bad.png", "empty.png"}) {
      reports().clear();
      Picture& p = addPicture(1);
      EXPECT_FALSE(loadPictureSource(p, 1, 1, name)) << name;
      ASSERT_EQ(reports().size(), 1u) << name << " " << int(play);
      EXPECT_EQ(reports()[0].line2,
                formatMessage(
                    translateUtf8(u"%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。"),
                    dataPath + name));
    }
  }
  EXPECT_EQ(pictureImageCache.rowCount(), 0u);
}

TEST_F(PictureSourcesTest, TestPlayReadsStillsIntoMemory) {
  testPlay = 1;
  folder_.png("still.png", 6, 4);
  Picture& p = addPicture(1);
  ASSERT_TRUE(loadPictureSource(p, 2, 1, "still.png"));
  // In test play, stills are read into memory by the program itself, so the kit's path reader
  // records nothing.
  EXPECT_TRUE(reads().empty());  // not through the kit's path loader
  EXPECT_EQ(p.cellWidth, 3);
  // A movie name goes to the kit by path (here no Ogg Theora, so no graph).
  folder_.file("clip.Mp4", "x");
  EXPECT_FALSE(loadPictureSource(p, 1, 1, "clip.Mp4"));
  ASSERT_EQ(reads().size(), 1u);
  // A movie name still goes to the kit by its full data path, even in test play.
  EXPECT_EQ(reads()[0], dataPath + "clip.Mp4");
}

TEST_F(PictureSourcesTest, AnOggTheoraMovieLoadsOncePlaysAndIsSharedByItsPictures) {
  MovieClip clip;
  clip.frames = solidMovieFrames(16, 16, {0xFF808080, 0xFF202020});
  const std::vector<uint8_t> bytes = buildMovie(clip);
  folder_.file("op_loop.ogv", std::string(bytes.begin(), bytes.end()));
  // The BGM volume is saved and set to 50 for this test, then restored at the end.
  const auto bgmVolume = systemState.bgmVolume;
  systemState.bgmVolume = 50;
  Picture& one = addPicture(1);
  ASSERT_TRUE(loadPictureSource(one, 1, 1, "op_loop.ogv"));
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(one.isVideo, 1);
  // The name contains "_loop.", which turns looping on.
  EXPECT_EQ(one.videoLoop, 1);
  EXPECT_EQ(one.videoPlaying, 1);
  EXPECT_EQ(one.imageWidth, 16);
  EXPECT_EQ(kitGetMovieState(one.graphHandle), 1);
  EXPECT_EQ(kitGetMovieFrameCount(one.graphHandle), 2);
  Picture& two = addPicture(2);
  ASSERT_TRUE(loadPictureSource(two, 1, 1, "op_loop.ogv"));
  // The second picture reuses the first picture's movie handle, and the file is read only once.
  EXPECT_EQ(two.graphHandle, pictureNumbered(1).graphHandle);
  EXPECT_EQ(reads().size(), 1u);
  systemState.bgmVolume = bgmVolume;
}

TEST_F(PictureSourcesTest, AMovieNameThatIsNoOggTheoraSaysWhichMoviesPlay) {
  // The content is not an Ogg Theora stream, so the load must report the playable-format message.
  folder_.file("a.mp4", "RIFF....AVI LIST not a movie this player plays");
  for (uint8_t play : {0, 1}) {
    testPlay = play;
    reports().clear();
    Picture& p = addPicture(1);
    EXPECT_FALSE(loadPictureSource(p, 1, 1, "a.mp4"));
    ASSERT_EQ(reports().size(), 1u) << int(play);
    EXPECT_EQ(reports()[0].line1, translateUtf8(u"【ピクチャ表示】ファイル読み込みエラー"));
    EXPECT_EQ(reports()[0].line2,
              formatMessage(
                  translateUtf8(u"%s の動画形式は再生できません。再生できる動画は Ogg Theora（.ogv）だけです。"),
                  dataPath + "a.mp4"));
  }
  EXPECT_EQ(pictureImageCache.rowCount(), 0u);
}

TEST_F(PictureSourcesTest, MovieNamesAndVolumes) {
  struct NameCase {
    const char* name;
    bool movie;
  };
  for (const NameCase c : {NameCase{"a.avi", true}, NameCase{"a.AvI", true}, NameCase{".mp4", true},
                           NameCase{"x.Mp4", true}, NameCase{"x.oGv", true}, NameCase{"b.MPG", true},
                           NameCase{"mp4", false}, NameCase{"a.mp", false}, NameCase{"x.mpeg", false},
                           NameCase{"x.mp3", false}, NameCase{"avi", false}, NameCase{"a_avi", false}}) {
    // The extension decides: avi, mp4, ogv or mpg after a dot, in any case, even with nothing
    // before the dot. The same letters without a dot, or with a longer or shorter extension, do
    // not count.
    EXPECT_EQ(isMovieFileName(c.name), c.movie) << c.name;
  }
  struct LoopCase {
    const char* fullPath;
    bool loops;
  };
  for (const LoopCase c : {LoopCase{"/g/Data/Movie/op_loop.ogv", true}, LoopCase{"/g/Data/Movie/op_LOOP.OGV", true},
                           LoopCase{"/g/Data/Movie/op_Loop.ogv", false}, LoopCase{"/g/_loop./Movie/op.ogv", true},
                           LoopCase{"/g/Data/Movie/op_loop", false}, LoopCase{"/g/Data/Movie/oploop.ogv", false}}) {
    // "_loop." anywhere in the full path counts, in all lower or all upper case only. Mixed case
    // or a missing dot does not.
    EXPECT_EQ(isLoopingMovieName(c.fullPath), c.loops) << c.fullPath;
  }
  struct VolumeCase {
    int32_t percent, volume;
  };
  for (const VolumeCase c : {VolumeCase{100, 10000}, VolumeCase{50, 8750}, VolumeCase{0, 0}, VolumeCase{99, 10000},
                             VolumeCase{110, 10010}}) {
    // 99 and 100 both map to 10000, and percentages above 100 go past it.
    EXPECT_EQ(movieKitVolume(c.percent), c.volume) << c.percent;
  }
}

TEST_F(PictureSourcesTest, ALoadSetsOnlyTheSourceFields) {
  folder_.png("s.png", 8, 8);
  Picture& p = addPicture(1);
  p.shapeKind = 3;
  p.shapeFilled = 0;
  p.videoPosition = 1234;
  p.targetOpacity = 200;
  p.isVideo = 1;
  p.videoLoop = 1;
  ASSERT_TRUE(loadPictureSource(p, 1, 1, "s.png"));
  // A still load resets the shape fields to their reset values and clears the movie flags.
  // Position, opacity and source name are left as they were.
  EXPECT_EQ(p.shapeKind, -1);
  EXPECT_EQ(p.shapeFilled, 1);
  EXPECT_EQ(p.isVideo, 0);
  EXPECT_EQ(p.videoLoop, 0);
  EXPECT_EQ(p.videoPosition, 1234);  // a still leaves the movie values alone
  EXPECT_EQ(p.targetOpacity, 200);
  EXPECT_TRUE(p.sourceName.empty());  // the show set-up names the source
}

TEST_F(PictureSourcesTest, CaptureKeywordsTakeTheCaptureGraph) {
  const int32_t savedScreen = systemState.screenCapture, savedMap = systemState.mapCapture;
  const int32_t capture = kitMakeGraph(40, 30);
  systemState.screenCapture = capture;
  systemState.mapCapture = -1;

  Picture& p = addPicture(1);
  // The keyword takes the screen capture graph as the picture's graph. Worked: 40 / 2 gives
  // 20-pixel cells.
  ASSERT_TRUE(loadPictureSource(p, 2, 1, "<SCREENSHOT>"));
  EXPECT_EQ(p.graphHandle, capture);
  EXPECT_EQ(p.cellHandles.size(), 2u);
  EXPECT_EQ(p.cellWidth, 20);
  // A map capture not taken yet: a row without size or cells.
  ASSERT_TRUE(loadPictureSource(p, 1, 1, "<MAP_SCREENSHOT>"));
  EXPECT_TRUE(p.cellHandles.empty());
  EXPECT_EQ(p.imageWidth, 0);
  EXPECT_TRUE(reports().empty());
  // Other "<" names and keywords in another case are no sources.
  for (const char* name : {"<screenshot>", "<SCREENSHOT>x", "<NOTHING>", "<"}) {
    EXPECT_FALSE(loadPictureSource(p, 1, 1, name)) << name;
  }
  EXPECT_TRUE(reports().empty());

  // Clearing drops the keyword rows' cells but never the capture itself.
  clearPictures(pictureList, 1);
  EXPECT_EQ(widthOf(capture), 40);
  // The test releases the capture itself and restores both capture slots.
  kitReleaseHandle(capture);
  systemState.screenCapture = savedScreen;
  systemState.mapCapture = savedMap;
}

}  // namespace
