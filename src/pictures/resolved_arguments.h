#pragma once
// The numeric arguments of the running picture or effect command, each
// resolved the first time it is read and never again, so a random-number
// code gives one value however often the command looks at it, and an
// element the command does not read is never resolved. A missing element
// reads 0 and resolves nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "interpreter/command_arguments.h"

class ResolvedArguments {
 public:
  ResolvedArguments(const EventInterpreter& interpreter, const EventCommand& command)
      : interpreter_(interpreter), command_(command) {}

  // Element k resolved.
  int32_t operator[](size_t k) {
    if (k >= kCached) return resolveArgument(interpreter_, argumentAt(command_, k));
    if (!resolved_[k]) {
      values_[k] = resolveArgument(interpreter_, argumentAt(command_, k));
      resolved_[k] = true;
    }
    return values_[k];
  }
  // Resolves these elements now, in this order: a command resolves what it
  // reads in element order, whatever order its calls take them in later.
  void resolveInOrder(std::initializer_list<size_t> elements) {
    for (size_t k : elements) (void)(*this)[k];
  }
  // Element k as the command stores it.
  int32_t stored(size_t k) const { return argumentAt(command_, k); }
  // True when the command has element k.
  bool has(size_t k) const { return k < command_.intArgs.size(); }

 private:
  static constexpr size_t kCached = 32;
  const EventInterpreter& interpreter_;
  const EventCommand& command_;
  std::array<int32_t, kCached> values_{};
  std::array<bool, kCached> resolved_{};
};
