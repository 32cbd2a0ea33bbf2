// Downloaded folders applied at start-up, in a temporary game folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "net/download_test_support.h"
#include "net/net_download_apply.h"

namespace {

// Creates each name under the temporary root as a directory in the order given, so a parent must
// come before its children.
void makeFolders(const DownloadFolder& folder, std::initializer_list<const char*> names) {
  for (const char* name : names) ::mkdir((folder.root() + name).c_str(), 0755);
}

TEST(ApplyNetDownload, NestedFilesReplaceTheirNamesakes) {
  DownloadFolder folder;
  makeFolders(folder, {"Data/_NetDownloadData", "Data/_NetDownloadData/Map", "Data/Map"});
  folder.write("Data/Map/a.map", "old");
  folder.write("Data/_NetDownloadData/Map/a.map", "new");
  folder.write("Data/_NetDownloadData/top.txt", "top");
  applyNetDownload();
  EXPECT_EQ(folder.read("Data/Map/a.map"), "new");
  EXPECT_EQ(folder.read("Data/top.txt"), "top");
  struct stat info {};
  // Once every entry has moved out, the download folder itself is removed.
  EXPECT_NE(::stat((folder.root() + "Data/_NetDownloadData").c_str(), &info), 0);
}

TEST(ApplyNetDownload, DotEntriesStayAndKeepTheFolder) {
  DownloadFolder folder;
  makeFolders(folder, {"Data/_NetDownloadData"});
  folder.write("Data/_NetDownloadData/.hidden", "h");
  folder.write("Data/_NetDownloadData/b.txt", "b");
  applyNetDownload();
  EXPECT_EQ(folder.read("Data/b.txt"), "b");
  // An entry whose name starts with a dot is neither moved nor deleted, so the folder holding it
  // survives.
  EXPECT_EQ(folder.read("Data/_NetDownloadData/.hidden"), "h");
  EXPECT_EQ(folder.read("Data/.hidden"), "<missing>");
}

TEST(ApplyNetDownload, AFolderInAFilesPlaceStopsTheMove) {
  DownloadFolder folder;
  // Data/c.txt is made a directory, so the downloaded file of that name has no place to go.
  makeFolders(folder, {"Data/_NetDownloadData", "Data/c.txt"});
  folder.write("Data/_NetDownloadData/c.txt", "c");
  applyNetDownload();
  // The file stays where it was downloaded instead of replacing or entering the directory.
  EXPECT_EQ(folder.read("Data/_NetDownloadData/c.txt"), "c");
  struct stat info {};
  ASSERT_EQ(::stat((folder.root() + "Data/c.txt").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(ApplyNetDownload, LinksAreNeitherFollowedNorMoved) {
  DownloadFolder folder;
  makeFolders(folder, {"Data/_NetDownloadData", "outside"});
  // The download holds a symbolic link to a folder outside Data.
  ASSERT_EQ(::symlink((folder.root() + "outside").c_str(), (folder.root() + "Data/_NetDownloadData/link").c_str()),
            0);
  folder.write("outside/secret.txt", "s");
  applyNetDownload();
  // Nothing appears under Data through the link, and the folder it pointed to keeps its file.
  EXPECT_EQ(folder.read("Data/link/secret.txt"), "<missing>");
  EXPECT_EQ(folder.read("outside/secret.txt"), "s");
}

TEST(ApplyNetDownload, NothingToApplyChangesNothing) {
  DownloadFolder folder;
  folder.write("Data/keep.txt", "k");
  applyNetDownload();
  // With no download folder present, applying leaves the tree exactly as it was.
  EXPECT_EQ(folder.files(), std::vector<std::string>{"Data/keep.txt"});
}

}  // namespace
