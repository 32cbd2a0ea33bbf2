#pragma once
// Shared set-up of the data-file tests: a temporary game folder that
// dataPath points at, and hooks that catch message boxes, error reports and
// the checksum exit instead of showing them or ending the run.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/demo_game.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "data/data_file_buffer.h"
#include "data/data_messages.h"
#include "data/scrambler.h"
#include "i18n/language.h"

struct CaughtMessages {
  std::vector<std::string> boxes;    // "title|text"
  std::vector<std::string> reports;  // line 1
  int exits = 0;

  static CaughtMessages& get() {
    static CaughtMessages caught;
    return caught;
  }
  void clear() { *this = CaughtMessages{}; }
};

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name carries "/0", "/1", ...: as a folder of
    // its own that would leave the part before it behind at the end.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = std::filesystem::temp_directory_path() / ("kova_data_test_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "Data" / "BasicData");
    savedExeFolder_ = exeFolder;
    savedDataPath_ = dataPath;
    savedCodePageIndex_ = codePageIndex;
    savedLanguage_ = currentLanguage;
    exeFolder = folder_.string() + "/";
    dataPath = exeFolder + "Data/";
    codePageIndex = 1;
    currentLanguage = 1;
    CaughtMessages::get().clear();
    setDataMessageHook([](const std::string& title, const std::string& text) {
      CaughtMessages::get().boxes.push_back(title + "|" + text);
    });
    setErrorReportHook([](const std::string& line1, const std::string&, const std::string&) {
      CaughtMessages::get().reports.push_back(line1);
    });
    setDataFileExitHook([](int) { ++CaughtMessages::get().exits; });
  }

  void TearDown() override {
    setDataMessageHook(nullptr);
    setErrorReportHook(nullptr);
    setDataFileExitHook(nullptr);
    exeFolder = savedExeFolder_;
    dataPath = savedDataPath_;
    codePageIndex = savedCodePageIndex_;
    currentLanguage = savedLanguage_;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Writes a file under the data folder (relative name) and returns its path.
  std::string putDataFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::string path = dataPath + relative;
    EXPECT_TRUE(writeGameFile(path, bytes)) << path;
    return path;
  }

  const std::vector<std::string>& boxes() { return CaughtMessages::get().boxes; }
  const std::vector<std::string>& reports() { return CaughtMessages::get().reports; }
  int exits() { return CaughtMessages::get().exits; }
  bool quiet() { return boxes().empty() && reports().empty() && exits() == 0; }

  std::filesystem::path folder_;

 private:
  std::string savedExeFolder_, savedDataPath_;
  int32_t savedCodePageIndex_ = 1;
  int savedLanguage_ = 1;
};

// Little-endian pieces for hand-made fixtures.
inline void le32(std::vector<uint8_t>& out, int32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}
inline void le16(std::vector<uint8_t>& out, int16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
}
// A data-file string: int32 length counting the zero, the bytes, the zero.
inline void str(std::vector<uint8_t>& out, const std::string& text) {
  le32(out, static_cast<int32_t>(text.size() + 1));
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
inline void bytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> values) {
  out.insert(out.end(), values.begin(), values.end());
}

// The bytes of a text, as a file holding it.
inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A read buffer over the given bytes, as a data file of the given text
// encoding leaves it.
inline DataFileBuffer bufferOf(std::vector<uint8_t> data, bool utf8 = true) {
  DataFileBuffer in;
  in.bytes.assign(data.begin(), data.end());
  in.utf8 = utf8;
  return in;
}
