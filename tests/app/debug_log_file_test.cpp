// "DebugLog.txt" made piece by piece holds the very bytes of the log
// converted whole: single CR LF line ends, plain backslashes, and an end at
// the first zero byte, wherever the pieces are cut.

#include "app/debug_log_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/text_helpers.h"

namespace {

// The conversion of the whole log at once, as the save made it.
std::string convertedWhole(const std::string& log) {
  std::string lineFeeds;
  for (char c : log) {
    if (c == '\n')
      while (!lineFeeds.empty() && lineFeeds.back() == '\r') lineFeeds.pop_back();
    lineFeeds += c;
  }
  const std::string plain = replaceAll(lineFeeds, std::string("\x01\x02\x01"), "\\");
  return withCrLfLineEnds(std::string_view(plain.c_str()));
}

std::string convertedInPieces(const std::string& log, const std::vector<size_t>& cuts) {
  DebugLogFileText text;
  std::string out;
  size_t from = 0;
  bool more = true;
  for (size_t cut : cuts) {
    if (!more) break;
    more = text.add(std::string_view(log).substr(from, cut - from), out);
    from = cut;
  }
  if (more && text.add(std::string_view(log).substr(from), out)) text.finish(out);
  return out;
}

TEST(DebugLogFile, PiecesCutAnywhereGiveTheBytesOfTheWholeLog) {
  const std::string cases[] = {
      "",
      "a\r\nb",
      "a\r\r\r\nb\r",
      "\n\n\r\n",
      "x\rb\r",
      std::string("b\\c\x01\x02\x01" "d\r\r\nend"),
      std::string("\x01\x01\x02\x01\x02\x01\x02\x01"),
      std::string("\x01\x02\x02\x01\x02\x01\x01"),
      std::string("\x01\x02\r\x01\n\x01"),
      std::string("\r\x01\x02\x01\n"),
      std::string("before\0after\r\n", 15),
      std::string("\x01\x02\0\x01", 4),
      std::string("\r\r\0\n", 4),
  };
  for (const std::string& log : cases) {
    SCOPED_TRACE(::testing::PrintToString(log));
    const std::string whole = convertedWhole(log);
    EXPECT_EQ(convertedInPieces(log, {}), whole);
    for (size_t cut = 0; cut <= log.size(); ++cut) EXPECT_EQ(convertedInPieces(log, {cut}), whole) << cut;
    for (size_t a = 0; a <= log.size(); ++a)
      for (size_t b = a; b <= log.size(); ++b) EXPECT_EQ(convertedInPieces(log, {a, b}), whole) << a << ", " << b;
  }
}

TEST(DebugLogFile, RandomLogsInRandomPiecesGiveTheBytesOfTheWholeLog) {
  std::mt19937 rng(7);
  const char alphabet[] = {'\r', '\n', '\x01', '\x02', 'a', '\\', '\0'};
  for (int round = 0; round < 3000; ++round) {
    std::string log(rng() % 40, ' ');
    // A zero byte only now and then, so most logs run to their end.
    for (char& c : log) c = alphabet[rng() % (round % 4 == 0 ? 7 : 6)];
    std::vector<size_t> cuts;
    for (size_t at = 0; at < log.size(); at += 1 + rng() % 6) cuts.push_back(at);
    ASSERT_EQ(convertedInPieces(log, cuts), convertedWhole(log)) << ::testing::PrintToString(log);
  }
}

}  // namespace
