#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/curl_library.h"

TEST(SharedLibrary, OpensOnceAndFindsFunctionsOfItsOwnAndOfWhatItBroughtIn) {
  std::string error;
  void* first = kitOpenSharedLibrary("libz.so.1", error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(kitOpenSharedLibrary("libz.so.1", error), first);
  EXPECT_NE(kitSharedLibrarySymbol(first, "inflate"), nullptr);
  EXPECT_EQ(kitSharedLibrarySymbol(first, "no_such_function_here"), nullptr);
  EXPECT_EQ(kitSharedLibrarySymbol(nullptr, "inflate"), nullptr);

  void* target = &error;
  EXPECT_FALSE(kitBindLibraryFunction(first, "no_such_function_here", &target, error));
  EXPECT_EQ(target, nullptr);
  EXPECT_NE(error.find("no_such_function_here"), std::string::npos);
}

TEST(SharedLibrary, AMissingLibraryIsNamedInTheErrorEveryTimeItIsAsked) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    EXPECT_EQ(kitOpenSharedLibrary("libkova-no-such-library.so.7", error), nullptr);
    EXPECT_NE(error.find("libkova-no-such-library.so.7"), std::string::npos) << error;
  }
}

// The program loader tells a library it had no room for only in words: the
// load of one whose parts no address space holds is taken for memory that
// ran out, while a library that is missing, is no library, or has a
// thread-local block larger than the loader's room for such blocks, is not.
TEST(SharedLibrary, ALoadWithoutRoomIsToldFromAMissingLibrary) {
  std::error_code ignored;
  const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
  const std::string unmappable = (beside / "libkova_unmappable_library.so").string();
  ASSERT_TRUE(std::filesystem::exists(unmappable)) << unmappable;
  const std::string staticTls = (beside / "libkova_static_tls_library.so").string();
  ASSERT_TRUE(std::filesystem::exists(staticTls)) << staticTls;
  const std::string notALibrary = ::testing::TempDir() + "kova_not_a_library.so";
  std::ofstream(notALibrary) << "not a library\n";
  struct Case {
    std::string path;
    bool outOfMemory;
  } const cases[] = {
      {unmappable, true},
      {"libkova-no-such-library.so.8", false},
      {notALibrary, false},
      {staticTls, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_EQ(kitOpenSharedLibrary(c.path.c_str(), error), nullptr);
    EXPECT_EQ(kitLibraryLoadRanOutOfMemory(error), c.outOfMemory) << error;
    // Every reason names the library, and the loader's own words follow.
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
  std::filesystem::remove(notALibrary, ignored);
}

TEST(SharedLibrary, TheDownloadLibraryLoadsWithEveryFunctionTheDownloadsCall) {
  std::string error;
  const KitCurlLibrary* curl = kitCurlLibrary(error);
  ASSERT_NE(curl, nullptr) << error;
  EXPECT_EQ(kitCurlLibrary(error), curl);
  CURLU* url = curl->curl_url();
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(curl->curl_url_set(url, CURLUPART_URL, "http://example.test:8080/a", 0), CURLUE_OK);
  char* host = nullptr;
  ASSERT_EQ(curl->curl_url_get(url, CURLUPART_HOST, &host, 0), CURLUE_OK);
  EXPECT_STREQ(host, "example.test");
  curl->curl_free(host);
  curl->curl_url_cleanup(url);
}
