// Cutting runs of a byte to one in one pass must give what removing one of
// every doubled pair until none is left gives, as the file and graphic name
// commands have always done it: those plain ways are kept here as the
// reference.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text_helpers.h"

namespace {

using namespace std::string_literals;

const std::string kEscapedBackslash("\x01\x02\x01", 3);

// A download's destination folder.
std::string slashesErasedOneByOne(std::string path) {
  for (size_t at = path.find("//"); at != std::string::npos; at = path.find("//")) path.erase(at, 1);
  return path;
}

// A character graphic named in a system string.
std::string graphicNameReplacedInPlace(std::string text) {
  for (size_t at; (at = text.find(kEscapedBackslash)) != std::string::npos;) text.replace(at, 3, "/");
  for (size_t at; (at = text.find("//")) != std::string::npos;) text.replace(at, 2, "/");
  return text;
}

// A party member's graphic: each pass replaces from the left, passes repeat
// while a pair is left.
void replacedPassByPass(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
std::string memberGraphicHalvedPassByPass(std::string name) {
  replacedPassByPass(name, kEscapedBackslash, "\\");
  while (name.find("\\\\") != std::string::npos) replacedPassByPass(name, "\\\\", "\\");
  return name;
}

void expectRunsAgree(const std::string& text) {
  SCOPED_TRACE(::testing::PrintToString(text));
  EXPECT_EQ(withRunsCollapsed(text, '/'), slashesErasedOneByOne(text));
  EXPECT_EQ(withRunsCollapsed(replaceAll(text, kEscapedBackslash, "/"), '/'), graphicNameReplacedInPlace(text));
  EXPECT_EQ(pathFromScriptText(text), memberGraphicHalvedPassByPass(text));
}

TEST(RunsCollapsed, AgreeWithRemovingPairsOnATable) {
  const std::string cases[] = {
      "",
      "/",
      "//",
      "a///b////c/",
      "//a//",
      "\\\\\\\\\\",
      "a" + kEscapedBackslash + "\\b",
      kEscapedBackslash + kEscapedBackslash + "/" + kEscapedBackslash,
      "\x01\x02\x01\x02\x01\x01"s,
      "x\x01\x03\x05\x07y"s,
      "Chara" + kEscapedBackslash + "Sub//hero$.png",
      "あ//い\\\\う",
  };
  for (const std::string& text : cases) expectRunsAgree(text);
}

TEST(RunsCollapsed, AgreeWithRemovingPairsOnRandomTexts) {
  std::mt19937 random(16122026);
  const std::string alphabet = "a/\\\x01\x02"s;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    expectRunsAgree(text);
    if (HasFailure()) return;
  }
}

// Each of these took the plain ways minutes or more.
TEST(RunsCollapsed, LongRuns) {
  const std::string slashes(size_t{8} << 20, '/');
  EXPECT_EQ(withRunsCollapsed(slashes, '/'), "/");
  EXPECT_EQ(withRunsCollapsed("a" + slashes + "b", '/'), "a/b");
  std::string blocks;
  for (int i = 0; i < (1 << 20); ++i) blocks += kEscapedBackslash;
  EXPECT_EQ(pathFromScriptText(blocks), "\\");
}

}  // namespace
