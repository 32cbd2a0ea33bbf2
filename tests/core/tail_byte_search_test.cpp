// A search that keeps what earlier searches learned must find what a plain
// walk over the text finds, whatever the front of the text became between
// the searches.

#include "core/tail_byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/embedded_blocks.h"
#include "core/long_work.h"
#include "platform/attention.h"

namespace {

using namespace std::string_literals;

size_t tailSearchFound(TailByteSearch& search, const std::string& text, size_t from) {
  size_t found = 0;
  EXPECT_TRUE(search.find(text, from, found));
  return found;
}

// Works on a text as the control code expansion does: searches from near the
// front, the front replaced, more bytes put in front, searched again.
TEST(TailByteSearch, FindsWhatAPlainWalkFinds) {
  std::mt19937 random(20261216);
  // Blocks of every length, pieces that end in the middle of one, the byte.
  const std::string alphabet = "ab::]\x01\x01\x02\x03\x04\x05"s;
  auto make = [&](size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    TailByteSearch search(':');
    std::string text = make(random() % 30);
    for (int step = 0; step < 12; ++step) {
      switch (random() % 3) {
        case 0: text = make(random() % 6) + text; break;  // the next code's bytes come in front
        case 1: {
          const size_t removed = std::min<size_t>(random() % 8, text.size());
          search.frontReplaced(text.size(), removed);
          text = make(random() % 5) + text.substr(removed);
          break;
        }
        default: break;
      }
      for (int look = 0; look < 2; ++look) {
        const size_t from = random() % (text.size() + 2);
        SCOPED_TRACE(::testing::PrintToString(text) + " from " + std::to_string(from));
        ASSERT_EQ(tailSearchFound(search, text, from), findByteSkippingBlocks(text, ':', from));
      }
    }
  }
}

// Walking the same long stretch again for every code would take hours.
TEST(TailByteSearch, ManySearchesWalkTheTextAboutOnce) {
  constexpr size_t kCodes = 100000;
  std::string text;
  for (size_t k = 0; k < kCodes; ++k) text += "ab";
  text += std::string(size_t{8} << 20, 'x');
  for (const char* last : {"", ":"}) {
    std::string worked = text + last;
    TailByteSearch search(':');
    const size_t expected = *last ? 1 : 0;
    for (size_t k = kCodes; k-- > 0;) {
      const std::string_view tail = std::string_view(worked).substr(2 * k);
      size_t found = 0;
      ASSERT_TRUE(search.find(tail, 0, found));
      ASSERT_EQ(found, expected ? tail.size() - 1 : std::string_view::npos);
      search.frontReplaced(tail.size(), 1);
      worked[2 * k] = 'c';
    }
  }
}

TEST(TailByteSearch, AClosePendingStopsALongWalk) {
  struct CloseAsked {
    static bool check() { return true; }
  };
  const LongWorkStopCheck before = setLongWorkStopCheck(CloseAsked::check);
  kitRaiseAttention();
  const std::string text(size_t{4} << 20, 'x');
  TailByteSearch search(':');
  size_t found = 0;
  EXPECT_FALSE(search.find(text, 0, found));
  kitClearAttention();
  EXPECT_TRUE(search.find(text, 0, found));
  EXPECT_EQ(found, std::string::npos);
  setLongWorkStopCheck(before);
}

}  // namespace
