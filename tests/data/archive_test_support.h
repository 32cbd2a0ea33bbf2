#pragma once
// A scratch game folder for the archive tests, with the archive settings
// pointed at it and the error report captured.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/archive_writer.h"
#include "core/error_report.h"
#include "data/archive_reader.h"
#include "i18n/language.h"
#include "platform/file_paths.h"

inline std::vector<std::string>& capturedArchiveReports() {
  static std::vector<std::string> reports;
  return reports;
}

class ArchiveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Refusals are worded in the current language; the tests read English.
    savedLanguage_ = currentLanguage;
    currentLanguage = 1;
    char pattern[] = "/tmp/kova-archive-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    game_ = root_ + "/Game/";
    std::filesystem::create_directories(game_);
    closeArchiveLayer();
    setArchiveGameFolder(game_);
    setArchiveExtension("kova");
    setArchiveKeyString(nullptr);
    capturedArchiveReports().clear();
    setErrorReportHook([](const std::string& line1, const std::string&, const std::string&) {
      capturedArchiveReports().push_back(line1);
    });
    kitForgetPathCache();
  }

  void TearDown() override {
    closeArchiveLayer();
    setArchiveKeyString(nullptr);
    setArchiveExtension("");
    setArchiveGameFolder("");
    setErrorReportHook(nullptr);
    kitForgetPathCache();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    currentLanguage = savedLanguage_;
  }

  // Writes bytes below the game folder, creating its folders.
  void writeGameFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = game_ + relative;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(writeBytesToFile(path.string(), bytes));
    kitForgetPathCache();
  }

  static std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

  // Reads a whole member through the archive layer; false when it does not open.
  static bool readMember(const std::string& path, std::vector<uint8_t>& out, int64_t chunk = 1000) {
    std::unique_ptr<ArchiveMemberStream> stream = openArchiveMember(path);
    if (!stream) return false;
    out.clear();
    std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
    while (true) {
      const int64_t got = stream->read(buffer.data(), chunk);
      if (got <= 0) break;
      out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return stream->atEnd();
  }

  std::string root_;
  std::string game_;
  int savedLanguage_ = 1;
};
