// The archive reader: pack-then-read round trips, member streams, the
// mapping of paths to archives, searches, preloading and the table limit.

#include <random>

#include "archive_test_support.h"
#include "data/archive_constants.h"
#include "data/open_archive.h"

namespace {

std::vector<ArchiveInputFile> sampleGameFiles() {
  // A fixed seed gives the same files on every run.
  std::mt19937 random(99);
  auto text = [&](size_t size) {
    const std::string words[] = {"Hero ", "Slime ", "attacks! ", "\r\n", "Potion ", "100G "};
    std::vector<uint8_t> out;
    while (out.size() < size) {
      const std::string& w = words[random() % 6];
      out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(size);
    return out;
  };
  auto noise = [&](size_t size) {
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
  };
  // The set covers nested folders, a name with two dots, an empty file and a folder entry marked
  // by its trailing slash. The sizes 2048 and 2049 sit on either side of the partial-Huffman
  // threshold at partialHuffmanKiB 1.
  return {
      {"Game.dat", text(3000)},
      {"Map/Map001.mps", text(5000)},
      {"Map/Sub/Deep.txt", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
      {"Picture/a.png", noise(2500)},
      {"Picture/A.B.PNG", {0x42}},
      {"Empty.txt", {}},
      {"Sound/", {}},
      {"Text/Long.txt", text(20000)},
      {"Text/Exactly2048.txt", text(2048)},
      {"Text/Just2049.txt", text(2049)},
  };
}

// The vector comes by value, so the caller's files keep their encodings.
std::vector<ArchiveInputFile> withEncoding(std::vector<ArchiveInputFile> files, ArchiveEncoding encoding) {
  for (ArchiveInputFile& f : files) f.encoding = encoding;
  return files;
}

class ArchiveReader : public ArchiveFolderTest {
 protected:
  void pack(const std::vector<ArchiveInputFile>& files, const ArchiveWriteOptions& options,
            const std::string& name = "Data.kova") {
    // The default name makes the members reachable under game_ + "Data/".
    writeGameFile(name, packArchive(files, options));
  }
};

TEST_F(ArchiveReader, RoundTripsEveryEncodingMix) {
  const std::vector<ArchiveInputFile> base = sampleGameFiles();
  std::vector<ArchiveInputFile> mixed = base;
  const ArchiveEncoding cycle[] = {ArchiveEncoding::Stored, ArchiveEncoding::Lz, ArchiveEncoding::Huffman,
                                   ArchiveEncoding::LzHuffman, ArchiveEncoding::Smallest};
  // Ten files over five encodings give each encoding twice.
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i].encoding = cycle[i % 5];

  struct KeyChoice {
    const char* what;
    std::optional<std::string> key;
    bool noKey;
  };
  // A missing key string means the default key on both sides. With noKey, the reader must succeed
  // while set to a different key.
  const KeyChoice keys[] = {
      {"default key", std::nullopt, false},
      {"short key", std::string("ab"), false},
      {"63-byte key", std::string(63, 'k'), false},
      {"no key", std::string("ignored"), true},
  };
  std::vector<std::pair<const char*, std::vector<ArchiveInputFile>>> sets = {{"mixed", mixed}};
  const char* names[] = {"stored", "lz", "huffman", "lz+huffman", "smallest"};
  for (int e = 0; e < 5; ++e) sets.emplace_back(names[e], withEncoding(base, cycle[e]));

  // Every option with the mixed set; the single-encoding sets with the
  // partial-Huffman sizes and both sources only.
  for (const auto& [setName, files] : sets) {
    const bool everyOption = std::string(setName) == "mixed";
    for (uint8_t partial : {uint8_t{255}, uint8_t{1}, uint8_t{0}}) {
      for (const KeyChoice& key : keys) {
        // The single-encoding sets run only the short key with a coded table, which gives 3
        // partial sizes × 2 preload choices. The mixed set runs 3 × 4 × 2 × 2 = 48 times.
        if (!everyOption && &key != &keys[1]) continue;
        for (bool storeTable : {false, true}) {
          if (!everyOption && storeTable) continue;
          for (bool preload : {false, true}) {
            SCOPED_TRACE(std::string(setName) + ", partial " + std::to_string(partial) + ", " + key.what +
                         (storeTable ? ", stored table" : ", coded table") + (preload ? ", preloaded" : ""));
            // Each pass repacks Data.kova under the same path, so the layer is closed first to
            // drop the archive and cached prefix of the pass before.
            closeArchiveLayer();
            ArchiveWriteOptions options;
            options.keyString = key.key;
            options.noKey = key.noKey;
            options.storeTable = storeTable;
            options.partialHuffmanKiB = partial;
            pack(files, options);
            // Passing nullptr selects the default key string.
            setArchiveKeyString(key.noKey ? "something else" : key.key ? key.key->c_str() : nullptr);
            if (preload) {
              // Preloading returns 0 on success; the check after the reads confirms the archive
              // was held in memory.
              ASSERT_EQ(preloadArchive(game_ + "Data.kova"), 0);
            }
            for (const ArchiveInputFile& file : files) {
              // Folder entries have no bytes to read.
              if (file.path.back() == '/') continue;
              std::vector<uint8_t> read;
              ASSERT_TRUE(readMember(game_ + "Data/" + file.path, read, 777)) << file.path;
              ASSERT_EQ(read, file.bytes) << file.path;
            }
            if (preload) {
              EXPECT_TRUE(isArchiveInMemory(findOpenArchive(game_ + "Data.kova")));
            }
          }
        }
      }
    }
  }
  // No archive may have been reported as refused in any pass.
  EXPECT_TRUE(capturedArchiveReports().empty());
}

TEST_F(ArchiveReader, WideAndUtf8Names) {
  for (uint32_t codePage : {932u, 65001u, 1200u, 1201u, 32766u, 1252u}) {
    SCOPED_TRACE(codePage);
    closeArchiveLayer();
    ArchiveWriteOptions options;
    options.codePage = codePage;
    // 1252 gets a different name from the other code pages.
    const std::string name = codePage == 1252 ? "Caf\xC3\xA9/menu.txt" : "\xE7\x94\xBB\xE5\x83\x8F/face.png";
    pack({{name, bytesOf("contents")}, {"plain.txt", bytesOf("x")}}, options);
    std::vector<uint8_t> read;
    EXPECT_TRUE(readMember(game_ + "Data/" + name, read));
    EXPECT_EQ(read, bytesOf("contents"));
    // Letters compare without regard to case, in every code page.
    EXPECT_TRUE(readMember(game_ + "data/PLAIN.TXT", read));
  }
}

TEST_F(ArchiveReader, StreamReadsSeeksAndEndFlag) {
  for (ArchiveEncoding encoding : {ArchiveEncoding::Stored, ArchiveEncoding::LzHuffman}) {
    for (bool preload : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(encoding)) + (preload ? " preloaded" : ""));
      closeArchiveLayer();
      ArchiveWriteOptions options;
      options.keyString = "stream key";
      setArchiveKeyString("stream key");
      pack({{"Ten.bin", bytesOf("0123456789"), encoding}}, options);
      if (preload) {
        ASSERT_EQ(preloadArchive(game_ + "Data.kova"), 0);
      }
      std::unique_ptr<ArchiveMemberStream> stream = openArchiveMember(game_ + "Data/Ten.bin");
      ASSERT_TRUE(stream);
      EXPECT_EQ(stream->size(), 10);
      char buffer[16] = {};
      // read returns the number of bytes copied; the third read of four gets only the last two.
      EXPECT_EQ(stream->read(buffer, 4), 4);
      EXPECT_EQ(std::string(buffer, 4), "0123");
      EXPECT_EQ(stream->read(buffer, 4), 4);
      EXPECT_EQ(stream->read(buffer, 4), 2);
      EXPECT_EQ(std::string(buffer, 2), "89");
      // Reading exactly to the end does not set the end flag; only a read that returns 0 does.
      EXPECT_FALSE(stream->atEnd());
      EXPECT_EQ(stream->read(buffer, 4), 0);
      EXPECT_TRUE(stream->atEnd());
      EXPECT_EQ(stream->read(buffer, 4), 0);
      // seek(offset, origin) takes origin 0 as the start, 1 as the current position and 2 as the
      // end. It returns 0 and clears the end flag.
      EXPECT_EQ(stream->seek(0, 0), 0);
      EXPECT_FALSE(stream->atEnd());
      EXPECT_EQ(stream->tell(), 0);
      EXPECT_EQ(stream->seek(-3, 2), 0);
      EXPECT_EQ(stream->read(buffer, 16), 3);
      EXPECT_EQ(std::string(buffer, 3), "789");
      // Targets before 0 or past the size are clamped to 0 or 10, and INT64_MAX and INT64_MIN
      // offsets clamp without overflow.
      EXPECT_EQ(stream->seek(-100, 1), 0);
      EXPECT_EQ(stream->tell(), 0);
      EXPECT_EQ(stream->seek(INT64_MAX, 1), 0);
      EXPECT_EQ(stream->tell(), 10);
      EXPECT_EQ(stream->seek(INT64_MIN, 2), 0);
      EXPECT_EQ(stream->tell(), 0);
      // Origin 3 is not one of the three and gives -1.
      EXPECT_EQ(stream->seek(0, 3), -1);
      // Piecewise reads from any position, with the key lined up.
      EXPECT_EQ(stream->seek(5, 0), 0);
      EXPECT_EQ(stream->read(buffer, 2), 2);
      EXPECT_EQ(std::string(buffer, 2), "56");
    }
  }
}

// Slot queries hold whether or not an archive has been opened in this
// process yet (the slots are made at the first one).
TEST_F(ArchiveReader, SlotQueriesOfEmptyAndOutOfRangeSlots) {
  // Dropping a reference on an empty or out-of-range slot changes nothing. Such slots report a
  // count of -1, no archive and no memory image, and an unopened path is not found.
  const auto check = [] {
    for (int index : {-1, 0, 17, 4094, 4096, 100000}) {
      SCOPED_TRACE(index);
      dropArchiveReference(index);
      EXPECT_EQ(archiveReferenceCount(index), -1);
      EXPECT_EQ(archiveInSlot(index), nullptr);
      EXPECT_FALSE(isArchiveInMemory(index));
    }
    EXPECT_EQ(findOpenArchive("/nowhere/Data.kova"), -1);
  };
  check();
  pack({{"a.txt", bytesOf("A")}}, {});
  std::unique_ptr<ArchiveMemberStream> member = openArchiveMember(game_ + "Data/a.txt");
  ASSERT_TRUE(member);
  // An open member stream holds a reference on its archive.
  EXPECT_GE(archiveReferenceCount(member->archiveIndex()), 1);
  check();
}

TEST_F(ArchiveReader, ReferencesFollowStreams) {
  pack({{"a.txt", bytesOf("A")}, {"Map/b.txt", bytesOf("B")}}, {});
  std::unique_ptr<ArchiveMemberStream> first = openArchiveMember(game_ + "Data/a.txt");
  ASSERT_TRUE(first);
  const int index = first->archiveIndex();
  // Each open stream adds one reference.
  EXPECT_EQ(archiveReferenceCount(index), 1);
  std::unique_ptr<ArchiveMemberStream> second = openArchiveMember(game_ + "Data/Map/b.txt");
  ASSERT_TRUE(second);
  EXPECT_EQ(archiveReferenceCount(index), 2);
  // A missing member and a folder named as a file open nothing and keep no
  // reference.
  EXPECT_FALSE(openArchiveMember(game_ + "Data/missing.txt"));
  EXPECT_FALSE(openArchiveMember(game_ + "Data/Map"));
  // A path that continues below a file opens nothing either.
  EXPECT_FALSE(openArchiveMember(game_ + "Data/a.txt/x"));
  EXPECT_EQ(archiveReferenceCount(index), 2);
  first.reset();
  second.reset();
  // Closing both streams brings the count back to 0.
  EXPECT_EQ(archiveReferenceCount(index), 0);
  // Unused archives stay open until the table needs room.
  EXPECT_EQ(countOpenArchives(), 1);
  // closeUnusedArchives returns the number of archives it closed.
  EXPECT_EQ(closeUnusedArchives(false), 1);
  EXPECT_EQ(countOpenArchives(), 0);
}

TEST_F(ArchiveReader, StreamOutlivesAForcedClose) {
  pack({{"a.txt", bytesOf("still here"), ArchiveEncoding::Stored}}, {});
  std::unique_ptr<ArchiveMemberStream> stream = openArchiveMember(game_ + "Data/a.txt");
  ASSERT_TRUE(stream);
  closeArchiveLayer();
  char buffer[10];
  // The stream still reads all ten bytes after the layer was closed under it.
  EXPECT_EQ(stream->read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), "still here");
}

TEST_F(ArchiveReader, PathsMapToTheFirstArchiveBelowTheGameFolder) {
  pack({{"Map/A.MPS", bytesOf("in data")}}, {}, "Data.kova");
  // Data/Map.kova lies below Data.kova, which already claims every path under game_ + "Data/", so
  // it is never reached.
  pack({{"a.mps", bytesOf("in map")}}, {}, "Data/Map.kova");
  pack({{"x.png", bytesOf("dots")}}, {}, "My.Folder/Data.v2.kova");
  writeGameFile("Outer/Data.kova", packArchive({{"Inner/f.txt", bytesOf("outer")}}, {}));
  // Likewise, Outer/Data/Inner.kova is shadowed by Outer/Data.kova.
  pack({{"f.txt", bytesOf("inner")}}, {}, "Outer/Data/Inner.kova");

  struct Case {
    std::string path;
    bool found;
    std::string archive;
    std::string inner;
  };
  const std::vector<Case> cases = {
      {game_ + "Data/Map/A.MPS", true, "Data.kova", "Map/A.MPS"},
      {game_ + "data/map/a.mps", true, "Data.kova", "map/a.mps"},
      {game_ + "Data\\Map\\A.MPS", true, "Data.kova", "Map/A.MPS"},
      {game_ + "Data/./Sub/../Map/A.MPS", true, "Data.kova", "Map/A.MPS"},
      {"Data/Map/A.MPS", true, "Data.kova", "Map/A.MPS"},  // relative to the game folder as current folder
      {game_ + "My.Folder/Data.v2/Sub.d/x.png", true, "My.Folder/Data.v2.kova", "Sub.d/x.png"},
      {game_ + "Outer/Data/Inner/f.txt", true, "Outer/Data.kova", "Inner/f.txt"},  // the outer one wins
      {game_ + "Data", false, "", ""},       // the file name itself is never tried
      {game_ + "Data.kova", false, "", ""},
      {game_ + "Other/x.txt", false, "", ""},
      {game_ + "My.Folder/Data.v2", false, "", ""},
  };
  // The relative case resolves against the current folder, which is restored at the end.
  ASSERT_TRUE(kitSetCurrentDirectory(game_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    closeArchiveLayer();  // no cached prefix from the case before
    int index = -1;
    std::string inner;
    // On success it returns 0 and fills in the slot index and the inner path. The inner path keeps
    // the caller's letter case, uses forward slashes and has "." and ".." folded away.
    const int result = findArchiveForPath(c.path, index, inner);
    EXPECT_EQ(result == 0, c.found);
    if (result != 0) continue;
    EXPECT_EQ(index, findOpenArchive(game_ + c.archive));
    EXPECT_EQ(inner, c.inner);
    // A successful look-up leaves one reference on the archive.
    EXPECT_EQ(archiveReferenceCount(index), 1);
  }
  ASSERT_TRUE(kitSetCurrentDirectory(kitWorkingFolderAtStart()));
}

TEST_F(ArchiveReader, ArchivesAboveTheGameFolderAreNeverUsed) {
  // <root>/Game.kova would serve every path under <root>/Game if the walk
  // started at the root of the file system.
  ASSERT_TRUE(writeBytesToFile(root_ + "/Game.kova", packArchive({{"Data/x.txt", bytesOf("stray")}}, {})));
  int index = -1;
  std::string inner;
  // The walk starts at the game folder. Neither a path inside it nor one under root_/Game reaches
  // root_/Game.kova, and ".." cannot climb to it; nothing is opened.
  EXPECT_EQ(findArchiveForPath(game_ + "Data/x.txt", index, inner), -1);
  EXPECT_EQ(findArchiveForPath(root_ + "/Game/Data/x.txt", index, inner), -1);
  EXPECT_EQ(findArchiveForPath(game_ + "../Game.kova/x", index, inner), -1);
  EXPECT_EQ(countOpenArchives(), 0);
}

// An archive file is a game file too: one that is a link out of the game
// folder is not read, one that stays inside is.
TEST_F(ArchiveReader, ArchivesBehindLinksOutOfTheGameFolderAreNeverRead) {
  ASSERT_TRUE(writeBytesToFile(root_ + "/Elsewhere.kova", packArchive({{"x.txt", bytesOf("outside")}}, {})));
  // Data.kova links to a file outside the game folder, and Linked is a folder link leading out of
  // it.
  std::filesystem::create_symlink(root_ + "/Elsewhere.kova", game_ + "Data.kova");
  std::filesystem::create_directories(root_ + "/Far");
  std::filesystem::create_directory_symlink(root_ + "/Far", game_ + "Linked");
  ASSERT_TRUE(writeBytesToFile(root_ + "/Far/Sub.kova", packArchive({{"x.txt", bytesOf("far")}}, {})));
  // Cached listings predate the links.
  kitForgetPathCache();
  std::vector<uint8_t> read;
  EXPECT_FALSE(readMember(game_ + "Data/x.txt", read));
  EXPECT_FALSE(readMember(game_ + "Linked/Sub/x.txt", read));
  // openArchive reports the refusal with a negative result, and preloadArchive with -1.
  EXPECT_LT(openArchive(game_ + "Data.kova"), 0);
  EXPECT_EQ(preloadArchive(game_ + "Data.kova"), -1);
  EXPECT_EQ(countOpenArchives(), 0);

  pack({{"x.txt", bytesOf("inside")}}, {}, "Real.kova");
  // A link whose target stays inside the game folder is read like the file itself.
  std::filesystem::create_symlink(game_ + "Real.kova", game_ + "Alias.kova");
  kitForgetPathCache();
  ASSERT_TRUE(readMember(game_ + "Alias/x.txt", read));
  EXPECT_EQ(read, bytesOf("inside"));
}

TEST_F(ArchiveReader, SecondLookupUnderTheSamePrefixTouchesNoFile) {
  pack({{"a.txt", bytesOf("A")}, {"b.txt", bytesOf("B")}}, {});
  std::vector<uint8_t> read;
  ASSERT_TRUE(readMember(game_ + "Data/a.txt", read));
  // The walk is not repeated and the archive is found in the table by its
  // path: the lookup succeeds even with the file gone.
  std::filesystem::rename(game_ + "Data.kova", game_ + "Moved.kova");
  kitForgetPathCache();
  int index = -1;
  std::string inner;
  EXPECT_EQ(findArchiveForPath(game_ + "Data/b.txt", index, inner), 0);
  EXPECT_EQ(inner, "b.txt");
  // Releases the reference the look-up took.
  dropArchiveReference(index);
}

TEST_F(ArchiveReader, ExtensionSetting) {
  pack({{"a.txt", bytesOf("A")}}, {}, "Data.pak");
  std::vector<uint8_t> read;
  // Without the setting the reader looks for another extension, so Data.pak is not found.
  EXPECT_FALSE(readMember(game_ + "Data/a.txt", read));
  setArchiveExtension("pak");
  EXPECT_TRUE(readMember(game_ + "Data/a.txt", read));
  // 64 characters are too long and restore the default. 63 are kept, and an empty string also
  // restores the default.
  setArchiveExtension(std::string(64, 'x'));
  EXPECT_EQ(currentArchiveExtension(), "DXA");
  setArchiveExtension(std::string(63, 'x'));
  EXPECT_EQ(currentArchiveExtension(), std::string(63, 'x'));
  setArchiveExtension("");
  EXPECT_EQ(currentArchiveExtension(), "DXA");
}

TEST_F(ArchiveReader, KeyStringSetting) {
  ArchiveWriteOptions options;
  options.keyString = std::string(63, 'q');
  pack({{"a.txt", bytesOf("A")}}, options);
  std::vector<uint8_t> read;
  // 100 bytes keep their first 63.
  setArchiveKeyString(std::string(100, 'q').c_str());
  EXPECT_TRUE(readMember(game_ + "Data/a.txt", read));
  // Closing drops the open archive, so the next read parses the table again with the new key.
  closeArchiveLayer();
  // A wrong key scrambles the table block: the archive is refused, reported
  // once, and reads fall back to plain files.
  setArchiveKeyString("wrong");
  EXPECT_FALSE(readMember(game_ + "Data/a.txt", read));
  EXPECT_FALSE(readMember(game_ + "Data/a.txt", read));
  ASSERT_EQ(capturedArchiveReports().size(), 1u);
  EXPECT_EQ(capturedArchiveReports()[0].find("wrong"), std::string::npos);  // no key in reports
  EXPECT_EQ(countOpenArchives(), 0);
}

TEST_F(ArchiveReader, FileKeyStringWalksTheEnclosingFolders) {
  ArchiveWriteOptions options;
  options.keyString = "KEY";
  const std::vector<uint8_t> image = packArchive({{"data/map/a.txt", bytesOf("x")}}, options);
  std::string error;
  // The packed image is opened straight from memory under the name "memory".
  std::shared_ptr<OpenArchive> archive = loadOpenArchive("memory", false, &image, "KEY", error);
  ASSERT_TRUE(archive) << error;
  // Look-ups inside the archive ignore letter case.
  std::optional<ArchiveLookup> found = findFileEntry(*archive, "DATA/Map/A.txt");
  ASSERT_TRUE(found);
  // The file key string appends the upper-cased file name and then each enclosing folder,
  // innermost first: "KEY" + "A.TXT" + "MAP" + "DATA".
  EXPECT_EQ(archive->tables.buildFileKeyString("KEY", found->entry, found->folder), "KEYA.TXTMAPDATA");
  // A folder path is no file entry, and paths must start at the archive root; findArchiveFolder
  // finds the folder itself.
  EXPECT_FALSE(findFileEntry(*archive, "data/map"));
  EXPECT_FALSE(findFileEntry(*archive, "map/a.txt"));
  EXPECT_TRUE(findArchiveFolder(*archive, "data/MAP"));
}

TEST_F(ArchiveReader, SearchesInsideAnArchive) {
  pack({{"Picture/A.png", bytesOf("1")},
        {"Picture/A.B.PNG", bytesOf("22")},
        {"Picture/Face/", {}},
        {"top.txt", bytesOf("t")}},
       {});
  // Collects each entry as its name, a slash for folders, and its size, calling archiveFindFirst
  // and then next until it returns false.
  auto listAll = [&](const std::string& pattern, ArchiveFindResult expected) {
    std::vector<std::string> names;
    std::unique_ptr<ArchiveSearch> search;
    KitFindData info;
    EXPECT_EQ(archiveFindFirst(pattern, search, info), expected) << pattern;
    if (expected != ArchiveFindFound) return names;
    do {
      names.push_back(info.name + (info.isFolder ? "/" : "") + ":" + std::to_string(info.size));
    } while (search->next(info));
    return names;
  };
  // Name and pattern compare upper-cased, so "A.png" matches "*.PNG", while "A.B.PNG" stops at its
  // first dot.
  EXPECT_EQ(listAll(game_ + "Data/Picture/*.PNG", ArchiveFindFound), std::vector<std::string>({"A.png:1"}));
  // Entries come in stored order, with "." and ".." last and folders sized 0.
  EXPECT_EQ(listAll(game_ + "Data/picture/*", ArchiveFindFound),
            std::vector<std::string>({"A.png:1", "A.B.PNG:2", "Face/:0", "./:0", "../:0"}));
  // The root has no "..".
  EXPECT_EQ(listAll(game_ + "Data/*", ArchiveFindFound),
            std::vector<std::string>({"Picture/:0", "top.txt:1", "./:0"}));
  // NoMatch means an archive serves the path but nothing in it matched; NoArchive means no archive
  // serves the path at all.
  EXPECT_EQ(listAll(game_ + "Data/Picture/*.bmp", ArchiveFindNoMatch), std::vector<std::string>{});
  EXPECT_EQ(listAll(game_ + "Data/Nowhere/*", ArchiveFindNoMatch), std::vector<std::string>{});
  EXPECT_EQ(listAll(game_ + "Plain/*", ArchiveFindNoArchive), std::vector<std::string>{});
  // Searches hold their archive while they run and no longer.
  EXPECT_EQ(archiveReferenceCount(findOpenArchive(game_ + "Data.kova")), 0);
}

TEST_F(ArchiveReader, PreloadAndRelease) {
  ArchiveWriteOptions options;
  options.keyString = "preload";
  setArchiveKeyString("preload");
  pack(sampleGameFiles(), options);
  // The preload path matches the archive in any letter case and holds one reference.
  ASSERT_EQ(preloadArchive(game_ + "data.KOVA"), 0);
  const int index = findOpenArchive(game_ + "Data.kova");
  ASSERT_GE(index, 0);
  EXPECT_TRUE(isArchiveInMemory(index));
  EXPECT_EQ(archiveReferenceCount(index), 1);
  // Reads need no file any more.
  std::filesystem::remove(game_ + "Data.kova");
  kitForgetPathCache();
  std::vector<uint8_t> read;
  // The read finds the archive already in the table and leaves its count at 1 when done.
  EXPECT_TRUE(readMember(game_ + "Data/Map/Sub/Deep.txt", read));
  EXPECT_EQ(read, bytesOf("0123456789"));
  EXPECT_EQ(archiveReferenceCount(index), 1);
  // Releasing a path that was never preloaded changes nothing.
  EXPECT_EQ(releaseArchive(game_ + "Other.kova"), 0);
  EXPECT_EQ(countOpenArchives(), 1);
  // Releasing the preloaded path closes the archive.
  EXPECT_EQ(releaseArchive(game_ + "Data.kova"), 0);
  EXPECT_EQ(countOpenArchives(), 0);
  EXPECT_EQ(preloadArchive(game_ + "Data.kova"), -1);  // gone now
}

TEST(ArchivePreloadBudget, SixtyPercentCappedAndPerArchiveLimit) {
  // The budget is 60% of the memory given, so 1,000,000,000 gives 600,000,000. It is capped at
  // 3,145,728,000 bytes (3000 MiB), for 100 GiB and for the largest value alike.
  EXPECT_EQ(archivePreloadBudget(1000000000), 600000000u);
  EXPECT_EQ(archivePreloadBudget(uint64_t{100} << 30), 3145728000u);
  EXPECT_EQ(archivePreloadBudget(~uint64_t{0}), 3145728000u);
  // An archive fits when its size is 1 to 134,217,727 bytes, under 128 MiB, and strictly below the
  // budget: 1000 fails against 1000, while 999 passes.
  EXPECT_TRUE(archiveFitsPreload(134217727, 600000000));
  EXPECT_FALSE(archiveFitsPreload(134217728, 600000000));
  EXPECT_FALSE(archiveFitsPreload(0, 600000000));
  EXPECT_FALSE(archiveFitsPreload(-1, 600000000));
  EXPECT_FALSE(archiveFitsPreload(1000, 1000));
  EXPECT_TRUE(archiveFitsPreload(999, 1000));
}

TEST_F(ArchiveReader, TableOfOpenArchivesIsBounded) {
  const std::vector<uint8_t> image = packArchive({{"a.txt", bytesOf("A")}}, {});
  std::vector<int> indexes;
  // Fills every slot under a distinct name; each open keeps one reference.
  for (int i = 0; i < archive::kMaxOpenArchives; ++i) {
    indexes.push_back(openArchiveFromMemory("mem" + std::to_string(i), image));
    ASSERT_GE(indexes.back(), 0);
  }
  EXPECT_EQ(countOpenArchives(), archive::kMaxOpenArchives);
  // With every slot referenced, there is no room for another archive.
  EXPECT_EQ(openArchiveFromMemory("one more", image), -1);
  // Opening an archive already in the table needs no slot.
  const int held = indexes[17];
  // Opening by an existing name returns its slot and adds a second reference, so one drop still
  // leaves it in use.
  EXPECT_EQ(openArchiveFromMemory("mem17", image), held);
  dropArchiveReference(held);
  EXPECT_EQ(openArchiveFromMemory("one more", image), -1);
  // Once one is unused, the 4097th replaces it.
  dropArchiveReference(held);
  EXPECT_EQ(archiveReferenceCount(held), 0);
  // At count 0 the slot is reused for the new archive, and the table stays full.
  EXPECT_EQ(openArchiveFromMemory("one more", image), held);
  EXPECT_EQ(countOpenArchives(), archive::kMaxOpenArchives);
}

}  // namespace
