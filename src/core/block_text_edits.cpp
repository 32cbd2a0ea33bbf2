#include "core/block_text_edits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/long_work.h"
#include "core/text_helpers.h"

namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr char kEditBlockStart = '\x01';

enum class Search { found, none, stopped };

// The next occurrence at or after `at` (moved onto it), looking up between
// pieces of the search.
Search nextOccurrence(std::string_view text, std::string_view needle, size_t& at) {
  const size_t budget = std::max(kLongWorkPieceBytes, needle.size());
  for (size_t from = at;;) {
    if (longWorkMustStop()) return Search::stopped;
    const TextSearchPiece piece = searchPieceSkippingBlocks(text, needle, from, budget);
    if (piece.found != kNone) {
      at = piece.found;
      return Search::found;
    }
    if (piece.next == kNone) return Search::none;
    from = piece.next;
  }
}

// The text is compacted in place: bytes [0, kept) are the text before the
// search's position, bytes [rest, size) the text from it on, the gap
// between them is dead. After a removal the search steps back over the
// positions whose reading the removal changed, moving their bytes back
// behind the gap, which is what searching from the start again comes to.

// A long (or block-starting) needle: every position is compared, plainly,
// and a removal changes the comparisons of the needle's length less one
// positions before it.
bool deletePlain(std::string& text, std::string_view needle) {
  char* t = text.data();
  const size_t size = text.size();
  const size_t m = needle.size();
  size_t kept = 0, rest = 0;
  for (;;) {
    size_t at = rest;
    const Search search = nextOccurrence(std::string_view(t, size), needle, at);
    if (search == Search::stopped) return false;
    if (search == Search::none) break;
    std::memmove(t + kept, t + rest, at - rest);
    kept += at - rest;
    rest = at + m;
    const size_t back = std::min(m - 1, kept);
    std::memmove(t + rest - back, t + kept - back, back);
    rest -= back;
    kept -= back;
  }
  std::memmove(t + kept, t + rest, size - rest);
  text.resize(kept + size - rest);
  return true;
}

// A short needle walks the text as findSkippingBlocks does, stepping over
// blocks whole. A removal changes the comparisons that reach into it and
// the step of a block whose length byte it was; the walk goes back to the
// first of its positions among the bytes before it that could be either.
bool deleteWalking(std::string& text, std::string_view needle) {
  char* t = text.data();
  const size_t size = text.size();
  const size_t m = needle.size();
  const bool skipBlocks = needle.front() != kEditBlockStart;
  const size_t reach = std::max<size_t>(m - 1, 1);
  std::vector<bool> walkedAt(size);  // which kept bytes the walk stopped at
  size_t kept = 0, rest = 0;
  size_t steps = 0;
  while (size - rest >= m) {
    if (++steps == kLongWorkPieceBytes) {
      steps = 0;
      if (longWorkMustStop()) return false;
    }
    if (skipBlocks && t[rest] == kEditBlockStart) {
      const size_t length = rest + 1 < size ? static_cast<uint8_t>(t[rest + 1]) : 0;
      const size_t span = std::min(length + 1, size - rest);
      walkedAt[kept] = true;
      for (size_t k = 1; k < span; ++k) walkedAt[kept + k] = false;
      std::memmove(t + kept, t + rest, span);
      kept += span;
      rest += span;
      continue;
    }
    if (std::memcmp(t + rest, needle.data(), m) != 0) {
      walkedAt[kept] = true;
      t[kept++] = t[rest++];
      continue;
    }
    rest += m;
    size_t resume = kept;
    for (size_t at = kept > reach ? kept - reach : 0; at < kept; ++at) {
      if (walkedAt[at]) {
        resume = at;
        break;
      }
    }
    const size_t back = kept - resume;
    std::memmove(t + rest - back, t + resume, back);
    rest -= back;
    kept = resume;
  }
  std::memmove(t + kept, t + rest, size - rest);
  text.resize(kept + size - rest);
  return true;
}

}  // namespace

bool deleteEverySkippingBlocks(std::string& text, std::string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return true;
  return needle.size() > 3 ? deletePlain(text, needle) : deleteWalking(text, needle);
}

bool replaceEverySkippingBlocks(std::string& text, std::string_view needle, std::string_view replacement,
                                size_t limit) {
  // Built afresh: replacing in place moves the whole tail at each
  // occurrence of another length.
  std::string replaced;
  size_t from = 0;
  bool any = false;
  for (;;) {
    size_t at = from;
    const Search search = nextOccurrence(text, needle, at);
    if (search == Search::stopped) return false;
    if (search == Search::none) break;
    if (replaced.size() + (text.size() - from) > limit) break;
    if (!any) replaced.reserve(text.size());
    any = true;
    replaced.append(text, from, at - from);
    replaced += replacement;
    from = at + needle.size();
  }
  if (!any) return true;
  replaced.append(text, from, std::string::npos);
  text = std::move(replaced);
  return true;
}
