#pragma once
// Finding a byte in a text as findByteSkippingBlocks finds it, for a text
// worked on from its end towards its start, where each step replaces bytes
// at the front only (control codes expanded from the last to the first).
// A search that found nothing, or found the byte far on, walked over bytes
// that later searches from nearer the front would walk again; what it
// learned is kept, measured from the end of the text, which the front's
// changes do not move. So many searches cost about one walk over the text.

#include <cstddef>
#include <string_view>

class TailByteSearch {
 public:
  explicit TailByteSearch(char byte) : byte_(byte) {}

  // The first `byte` at or after `from` outside blocks, or npos. False when
  // the walk was stopped for a close (`found` then means nothing).
  bool find(std::string_view text, size_t from, size_t& found);

  // The first `removed` bytes of the text, `size` bytes long before, gave
  // way to others; everything behind them is as it was.
  void frontReplaced(size_t size, size_t removed);

  // The text is another one from now on.
  void forget();

  char byte() const { return byte_; }

 private:
  // A walk's last stretch without blocks, up to the byte it found (or the
  // text's end, `foundFromEnd` 0): a walk that lands anywhere in it finds
  // the same byte. Both are distances from the text's end.
  struct Stretch {
    bool known = false;
    size_t startFromEnd = 0;
    size_t foundFromEnd = 0;
  };
  // Two, so that a code's second search does not lose what its first
  // learned.
  Stretch stretches_[2];
  size_t older_ = 0;
  char byte_;
};
